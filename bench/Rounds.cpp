#include "bench/Rounds.h"

#include "bench/Stats.h"

#include <QtGlobal>

#include <chrono>
#include <string>

namespace {

void reportSide(benchmark::State& state, const char* name, const std::vector<double>& us) {
    state.counters[std::string(name) + "_p50_us"] = percentile(us, 0.50);
    state.counters[std::string(name) + "_p99_us"] = percentile(us, 0.99);
    state.counters[std::string(name) + "_max_us"] = percentile(us, 1.0);
    state.counters[std::string(name) + "_samples"] = double(us.size());
}

void reportRatios(benchmark::State& state, const char* name, const std::vector<double>& ratios) {
    const Spread spread = spreadOf(ratios);
    state.counters[std::string(name) + "_ratio_median"] = spread.median;
    state.counters[std::string(name) + "_ratio_min"] = spread.min;
    state.counters[std::string(name) + "_ratio_max"] = spread.max;
}

}  // namespace

int roundCount(int standard) {
    bool ok = false;
    const int rounds = qEnvironmentVariableIntValue("DRAVO_BENCH_ROUNDS", &ok);
    return ok && rounds > 0 ? rounds : standard;
}

void compareInRounds(benchmark::State& state, int rounds, const char* nameA, const SideWindow& a,
                     const char* nameB, const SideWindow& b) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<double> allA, allB, p50Ratios, p99Ratios;
    for (int round = 0; round < rounds; ++round) {
        const std::vector<double> samplesA = a(round);
        const std::vector<double> samplesB = b(round);
        p50Ratios.push_back(percentile(samplesA, 0.50) / percentile(samplesB, 0.50));
        p99Ratios.push_back(percentile(samplesA, 0.99) / percentile(samplesB, 0.99));
        allA.insert(allA.end(), samplesA.begin(), samplesA.end());
        allB.insert(allB.end(), samplesB.begin(), samplesB.end());
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    reportSide(state, nameA, allA);
    reportSide(state, nameB, allB);
    reportRatios(state, "p50", p50Ratios);
    reportRatios(state, "p99", p99Ratios);
    state.counters["rounds"] = rounds;
}

void registerOnce(const char* name, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name, [run = std::move(run)](benchmark::State& state) {
        for (auto _ : state) run(state);
    })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}
