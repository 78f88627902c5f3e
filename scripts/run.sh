#!/usr/bin/env bash
# Builds the driver and starts it against the simulated controller. Extra
# arguments go to the driver (see build/app/varno-dravo --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
args=(--simulate)
if [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  echo "No display: starting headless (message boxes print as 'message: ...' lines)."
  args+=(--headless)
fi
exec build/app/varno-dravo "${args[@]}" "$@"
