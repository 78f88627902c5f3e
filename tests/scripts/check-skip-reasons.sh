#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/skipped-tests.sh on a CTest JUnit report holding each kind of
# skip, and tests/alpaca/in-netns.sh where namespaces are refused.
set -euo pipefail
source=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

cat >"$scratch/results.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="build" tests="4" failures="0" disabled="0" skipped="3">
	<testcase name="IniProfileTest.ReadOnly" classname="IniProfileTest.ReadOnly" time="0.01" status="run">
		<skipped message="Skip regular expression found in output."/>
		<system-out>Note: Google Test filter = IniProfileTest.ReadOnly
[ RUN      ] IniProfileTest.ReadOnly
/src/tests/platform/IniProfileTest.cpp:188: Skipped
root writes into &quot;read-only&quot; folders
[  SKIPPED ] IniProfileTest.ReadOnly (0 ms)
</system-out>
	</testcase>
	<testcase name="IndiServer.InANetworkNamespace" classname="IndiServer.InANetworkNamespace" time="0" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>skipped: needs a network namespace of its own &lt;refused&gt;
</system-out>
	</testcase>
	<testcase name="Quiet.One" classname="Quiet.One" time="0" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out></system-out>
	</testcase>
	<testcase name="Plain.Passes" classname="Plain.Passes" time="0" status="run">
		<system-out>skipped: a line that only looks like a skip
</system-out>
	</testcase>
</testsuite>
XML
expected='skipped: IniProfileTest.ReadOnly: root writes into "read-only" folders
skipped: IndiServer.InANetworkNamespace: needs a network namespace of its own <refused>
skipped: Quiet.One: (it gave no reason)'
listed=$("$source/scripts/skipped-tests.sh" "$scratch/results.xml")
[[ $listed == "$expected" ]] || { printf 'listed:\n%s\nexpected:\n%s\n' "$listed" "$expected"; failed=1; }

# A system that refuses namespaces, as a user without the right has it.
mkdir "$scratch/bin"
printf '#!/bin/sh\necho "unshare: unshare failed: Operation not permitted" >&2\nexit 1\n' >"$scratch/bin/unshare"
chmod +x "$scratch/bin/unshare"
status=0
said=$(PATH=$scratch/bin:$PATH sh "$source/tests/alpaca/in-netns.sh" true) || status=$?
[[ $status == 77 ]] || { echo "in-netns.sh exited $status, not 77 (skipped)"; failed=1; }
[[ $(printf '%s\n' "$said" | wc -l) == 1 && $said == "skipped: needs a network namespace of its own"*"Operation not permitted"* ]] ||
    { echo "in-netns.sh said: $said"; failed=1; }
exit $failed
