#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

// The number of rounds a comparison runs: the given one, or
// DRAVO_BENCH_ROUNDS when that is set (1 for a quick look).
int roundCount(int standard);

// One window of a side of a comparison, its samples in microseconds. Both
// sides of a round get the same round number, and so the same random pauses.
using SideWindow = std::function<std::vector<double>(int round)>;

// Runs the rounds, a window of side a then one of side b each, and reports
// in the state's counters p50, p99 and max of each side over all its
// windows (<name>_p50_us, <name>_p99_us, <name>_max_us, and how many
// samples: <name>_samples), and the median and spread of the rounds' p50
// and p99 ratios of a over b (p50_ratio_median, p50_ratio_min, ...,
// p99_ratio_max). The time of the rounds is the iteration's manual time.
void compareInRounds(benchmark::State& state, int rounds, const char* nameA, const SideWindow& a,
                     const char* nameB, const SideWindow& b);

// Registers a case that runs once, its time the one run sets by hand (the
// rounds' time), in seconds.
void registerOnce(const char* name, std::function<void(benchmark::State&)> run);
