// Instructions per second of the linked, idle, headless program against
// the floor program (a bare QCoreApplication with a 10 ms timer), each a
// separate process under callgrind, in alternating rounds: the median of
// the rounds' ratios and their spread. Instruction counts, unlike CPU time,
// repeat from run to run on these machines. Needs valgrind.

#include "bench/Callgrind.h"
#include "bench/DriverProgram.h"
#include "bench/KeepAliveClient.h"
#include "bench/Stats.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr int kStopMs = 30000;

const QByteArray kFocuser = "/api/v1/focuser/0/";

double driverRound(const QTemporaryDir& dumps) {
    DriverProgram program({.wrapper = callgrind::wrapper(dumps, "driver")});
    KeepAliveClient client(program.port());
    if (!client.put(kFocuser + "connected", "Connected=True&ClientID=1").body.contains("\"ErrorNumber\":0"))
        throw std::runtime_error("the driver did not link");
    return callgrind::instructionsPerSecond(dumps, "driver", program.pid());
}

double floorRound(const QTemporaryDir& dumps) {
    QProcess floor;
    const QStringList command =
        callgrind::wrapper(dumps, "floor") + QStringList{QCoreApplication::applicationDirPath() + "/idle_floor"};
    floor.start(command.first(), command.mid(1));
    if (!floor.waitForStarted()) throw std::runtime_error("the floor program did not start");
    const double rate = callgrind::instructionsPerSecond(dumps, "floor", floor.processId());
    floor.terminate();
    floor.waitForFinished(kStopMs);
    return rate;
}

void compare(benchmark::State& state) {
    QTemporaryDir dumps;
    std::vector<double> ratios, driver, floor;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            driver.push_back(driverRound(dumps));
            floor.push_back(floorRound(dumps));
            ratios.push_back(driver.back() / floor.back());
        }
    }
    state.counters["driver_instr_per_s"] = median(driver);
    state.counters["floor_instr_per_s"] = median(floor);
    const Spread spread = spreadOf(ratios);
    state.counters["ratio_median"] = spread.median;
    state.counters["ratio_min"] = spread.min;
    state.counters["ratio_max"] = spread.max;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (callgrind::controlProgram().isEmpty()) {
        std::fprintf(stderr, "idle_instructions_bench: needs valgrind (Debian package valgrind)\n");
        return 1;
    }
    try {
        benchmark::RegisterBenchmark("IdleInstructions/DriverOverFloor", compare)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "idle_instructions_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
