#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the re-entrancy torture N times (default 10) under AddressSanitizer
# and UndefinedBehaviorSanitizer, one round with a seed of its own each
# time, in the build folder build-asan. Prints each run's outcome, keeps
# the logs of the failing ones in build-asan/torture-logs and exits
# non-zero when any failed.
#
#   scripts/torture.sh [N] [first seed]     seeds: first, first + 1, ...
#
# DRAVO_JOBS sets the build's parallel jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
first=${2:-$(( (RANDOM << 15 | RANDOM) ))}
[[ $runs =~ ^[0-9]+$ && $first =~ ^[0-9]+$ ]] || { echo "usage: $0 [N] [first seed]" >&2; exit 2; }

"$PWD/scripts/install-deps.sh"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer" >/dev/null
cmake --build build-asan --parallel "${DRAVO_JOBS:-$(nproc)}" --target e2e_torture

logs=build-asan/torture-logs
mkdir -p "$logs"
# Every report counts: undefined behaviour goes on to the end, where the
# test finds its report on standard error.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

failed=()
for ((i = 0; i < runs; ++i)); do
  seed=$(( (first + i) % 4294967296 ))
  log=$logs/seed-$seed.log
  start=$SECONDS
  # The test bounds itself; this only catches a test program that hangs.
  if DRAVO_BIN_DIR=$PWD/build-asan DRAVO_TORTURE_SEED=$seed DRAVO_TORTURE_ROUNDS=1 \
       timeout 240 build-asan/tests/e2e/e2e_torture >"$log" 2>&1; then
    echo "run $((i + 1))/$runs, seed $seed: passed ($((SECONDS - start)) s)"
    rm -f "$log"
  else
    echo "run $((i + 1))/$runs, seed $seed: FAILED ($((SECONDS - start)) s), log in $log"
    grep -m3 -E "ERROR: AddressSanitizer|runtime error:|LeakSanitizer|ended by signal|still running|bad answers|Failure" \
      "$log" | sed 's/^/    /' || true
    failed+=("$seed")
  fi
done
if [[ ${#failed[@]} -eq 0 ]]; then
  echo "all $runs runs passed"
else
  echo "${#failed[@]} of $runs runs failed, seeds: ${failed[*]}"
  echo "one again: DRAVO_BIN_DIR=\$PWD/build-asan DRAVO_TORTURE_SEED=<seed> DRAVO_TORTURE_ROUNDS=1 build-asan/tests/e2e/e2e_torture"
  exit 1
fi
