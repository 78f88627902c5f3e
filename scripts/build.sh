#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds in build/.
#   scripts/build.sh              everything: the driver, its simulator and the tests
#   scripts/build.sh --run-only   the driver and its simulator alone, with only what they need installed
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ${1:-} == --run-only ]]; then
  "$PWD/scripts/install-deps.sh" run
  # Tests stay configured when they were: test.sh's build/ is left as it is.
  tests=()
  grep -q "^DRAVO_BUILD_TESTS:BOOL=ON" build/CMakeCache.txt 2>/dev/null || tests=(-DDRAVO_BUILD_TESTS=OFF)
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null
  cmake --build build --parallel --target varno-dravo varno-dravo-sim
else
  "$PWD/scripts/install-deps.sh" test
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVO_BUILD_TESTS=ON >/dev/null
  cmake --build build --parallel
fi
