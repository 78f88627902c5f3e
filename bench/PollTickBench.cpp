// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the poll loop's idle work: one tick with nothing to do, and
// one of the ticks that read temperature and position about once a second.

#include "bench/BenchMain.h"
#include "device/PollCycle.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"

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

void ReadingTick(benchmark::State& state) {
    IdleDriver idle;
    DriverContext& ctx = idle.d.ctx;
    for (auto _ : state) {
        ctx.state.g_iPollCount = 99;  // the next tick reads temperature and position
        PollTimerTick(ctx);
    }
}

}  // namespace

std::unique_ptr<SharedByCases> registerBenchmarks() {
    benchmark::RegisterBenchmark("IdleTick", IdleTick);
    benchmark::RegisterBenchmark("ReadingTick", ReadingTick);
    return nullptr;
}
