#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Lists the skipped tests of a CTest JUnit report, each with the reason it
# gave: GoogleTest's GTEST_SKIP() text, or a "skipped: ..." line of its own.
#   scripts/skipped-tests.sh build/Testing/results.xml
set -euo pipefail
awk '
function unescape(text) {
    gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&quot;/, "\"", text)
    gsub(/&apos;/, "\047", text); gsub(/&amp;/, "\\&", text)
    return text
}
/<testcase / {
    match($0, /name="[^"]*"/)
    name = unescape(substr($0, RSTART + 6, RLENGTH - 7))
    skipped = 0; reason = ""; reasonNext = 0
}
reasonNext { reason = $0; reasonNext = 0 }
/<skipped/ { skipped = 1 }
/: Skipped$/ { reasonNext = 1 }
/skipped: / { reason = substr($0, index($0, "skipped: ") + 9) }
/<\/testcase>/ {
    if (skipped) printf "skipped: %s: %s\n", name, (reason == "" ? "(it gave no reason)" : unescape(reason))
}
' "$1"
