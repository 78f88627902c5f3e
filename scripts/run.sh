#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running the driver and its simulator need
# (no test tools), builds the two and starts the driver against the
# simulated controller. Extra arguments go to the driver (see
# build/app/varno-dravo --help).
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what running needs; what apt says is shown (a wait for its lock
# too), the build is quiet: its whole log is shown when it fails.
scripts/install-deps.sh run
log=$(mktemp -t varno-dravo-build.XXXXXX)
echo -n "Building the driver and the simulator (the first time takes a few minutes)... "
if ! scripts/build.sh --run-only >"$log" 2>&1; then
  echo "failed:"
  cat "$log"
  rm -f "$log"
  exit 1
fi
rm -f "$log"
echo "done."
args=(--simulate)
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  echo "No display: starting headless (message boxes print as 'message: ...' lines)."
  args+=(--headless)
fi
exec build/app/varno-dravo "${args[@]}" "$@"
