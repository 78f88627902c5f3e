// The cost of the poll loop's idle work: one tick with nothing to do, and
// one of the ticks that read temperature and position about once a second.

#include "handbox/HandBox.h"
#include "device/PollCycle.h"
#include "support/TestDriver.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

// A connected driver on virtual time with its timer stopped, so the
// benchmark alone runs ticks.
struct IdleDriver {
    IdleDriver() : d(sim::Options{.wireTime = false}) {
        d.profile.preset("RegVer", "6.0.0");
        d.start();
        d.connect();
        d.windows.handBox->timer.setEnabled(false);
    }
    TestDriver d;
};

void IdleTick(benchmark::State& state) {
    IdleDriver idle;
    DriverContext& ctx = idle.d.ctx;
    for (auto _ : state) {
        ctx.state.g_iPollCount = 1;  // never the reading tick
        PollTimerTick(ctx);
    }
}
BENCHMARK(IdleTick);

void ReadingTick(benchmark::State& state) {
    IdleDriver idle;
    DriverContext& ctx = idle.d.ctx;
    for (auto _ : state) {
        ctx.state.g_iPollCount = 99;  // the next tick reads temperature and position
        PollTimerTick(ctx);
    }
}
BENCHMARK(ReadingTick);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
