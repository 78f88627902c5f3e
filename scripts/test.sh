#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs all tests; exits non-zero when any test fails.
# Skipped tests are listed at the end with their reasons.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
results=$PWD/build/Testing/results.xml
status=0
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300 --output-junit "$results" || status=$?
[[ -f $results ]] && scripts/skipped-tests.sh "$results"
exit $status
