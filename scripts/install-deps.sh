#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that are missing, for one purpose:
#   scripts/install-deps.sh run    building and running the driver and its simulator
#   scripts/install-deps.sh test   that, and building and running every test (the default)
# Uses sudo when not run as root. When another program (an update, a
# software centre) holds apt's lock, waits for it, at most
# DRAVO_APT_WAIT seconds (default 300), and says so.
set -euo pipefail

purpose=${1:-test}
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-httpserver-dev qt6-websockets-dev libgl-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  chromium iproute2 xvfb xdotool openbox x11-utils
  libindi-dev indi-bin
  lintian appstream desktop-file-utils systemd man-db curl
)
case $purpose in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
deadline=$((SECONDS + ${DRAVO_APT_WAIT:-300}))

# apt-get update gives up at once on a held lock: it is tried again until
# the deadline. The install waits on its own (DPkg::Lock::Timeout).
update_log=$(mktemp)
trap 'rm -f "$update_log"' EXIT
until "${sudo[@]}" apt-get update -q >"$update_log" 2>&1; do
  if ! grep -q "Could not get lock" "$update_log" || ((SECONDS >= deadline)); then
    cat "$update_log" >&2
    exit 1
  fi
  echo "Waiting for apt's lock, which another program holds ($(grep -m1 -o 'held by process .*' "$update_log" || echo 'held')); up to $((deadline - SECONDS)) s more..."
  sleep 5
done
wait_left=$((deadline - SECONDS > 0 ? deadline - SECONDS : 0))
echo "(If another program holds apt's lock, apt waits for it up to $wait_left s.)"
"${sudo[@]}" apt-get install -y -q -o DPkg::Lock::Timeout="$wait_left" "${missing[@]}"
