// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/Rounds.h"

#include "bench/Stats.h"

#include <QtGlobal>

#include <chrono>

namespace {

void reportSide(benchmark::State& state, const std::string& name, const std::vector<double>& us) {
    state.counters[name + "_p50_us"] = percentile(us, 0.50);
    state.counters[name + "_p99_us"] = percentile(us, 0.99);
    state.counters[name + "_max_us"] = percentile(us, 1.0);
    state.counters[name + "_samples"] = double(us.size());
}

}  // namespace

int roundCount(int standard) {
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("DRAVO_BENCH_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : standard;
}

void compareInRounds(benchmark::State& state, int rounds, const std::vector<Side>& sides) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::vector<double>> all(sides.size()), p50Ratios(sides.size()), p99Ratios(sides.size());
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> p50(sides.size()), p99(sides.size());
        for (std::size_t side = 0; side < sides.size(); ++side) {
            const std::vector<double> samples = sides[side].window(round);
            p50[side] = percentile(samples, 0.50);
            p99[side] = percentile(samples, 0.99);
            all[side].insert(all[side].end(), samples.begin(), samples.end());
        }
        for (std::size_t side = 1; side < sides.size(); ++side) {
            p50Ratios[side].push_back(p50[0] / p50[side]);
            p99Ratios[side].push_back(p99[0] / p99[side]);
        }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (std::size_t side = 0; side < sides.size(); ++side) reportSide(state, sides[side].name, all[side]);
    for (std::size_t side = 1; side < sides.size(); ++side) {
        reportSpread(state, "p50_over_" + sides[side].name, p50Ratios[side]);
        reportSpread(state, "p99_over_" + sides[side].name, p99Ratios[side]);
    }
    state.counters["rounds"] = rounds;
}

void reportSpread(benchmark::State& state, const std::string& name, const std::vector<double>& rounds) {
    const Spread spread = spreadOf(rounds);
    state.counters[name + "_median"] = spread.median;
    state.counters[name + "_min"] = spread.min;
    state.counters[name + "_max"] = spread.max;
}

void registerOnce(const char* name, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name,
                                 [run = std::move(run)](benchmark::State& state) {
                                     for (auto _ : state) run(state);
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}
