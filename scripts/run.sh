#!/usr/bin/env bash
# Builds the driver and its simulator and starts the driver against the
# simulated controller. Extra arguments go to the driver (see
# build/app/varno-dravo --help).
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what running needs, quietly: the whole log is shown when it fails.
log=$(mktemp -t varno-dravo-build.XXXXXX)
echo -n "Installing what is missing and building the driver and the simulator (the first time takes a few minutes)... "
if ! scripts/build.sh varno-dravo varno-dravo-sim >"$log" 2>&1; then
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
