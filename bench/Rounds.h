// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

// The number of rounds a comparison runs: the given one, or
// DRAVO_BENCH_ROUNDS when that is set (1 for a quick look).
int roundCount(int standard);

// One side of a comparison: a program and how it is measured. Its window
// returns the samples of one window in microseconds; every side of a round
// gets the same round number, and so the same random pauses.
struct Side {
    std::string name;
    std::function<std::vector<double>(int round)> window;
};

// Runs the rounds, a window of each side in turn, and reports in the
// state's counters p50, p99 and max of each side over all its windows
// (<name>_p50_us, <name>_p99_us, <name>_max_us, and how many samples:
// <name>_samples), and, for each side after the first, the median and
// spread of the rounds' ratios of the first side's p50 and p99 over that
// side's (p50_over_<name>_median, p50_over_<name>_min, ...,
// p99_over_<name>_max). The time of the rounds is the iteration's manual time.
void compareInRounds(benchmark::State& state, int rounds, const std::vector<Side>& sides);

// Puts the median and spread of per-round values in the state's counters:
// <name>_median, <name>_min, <name>_max.
void reportSpread(benchmark::State& state, const std::string& name, const std::vector<double>& rounds);

// Registers a case that runs once, its time the one run sets by hand (the
// rounds' time), in seconds.
void registerOnce(const char* name, std::function<void(benchmark::State&)> run);
