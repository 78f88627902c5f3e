// SPDX-License-Identifier: GPL-3.0-or-later
// CPU time of the program while it is linked to the simulator and idle,
// alone and with a client asking IsMoving ten times a second, read from
// /proc/<pid>/stat of the varno-dravo process (the simulator not counted).

#include "bench/BenchMain.h"
#include "bench/DriverProgram.h"
#include "bench/KeepAliveClient.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kWindow = std::chrono::seconds(10);              // long enough to average out 10 ms clock ticks
constexpr auto kPollInterval = std::chrono::milliseconds(100);  // a client polling at 10 Hz
constexpr auto kSettle = std::chrono::seconds(2);               // lets the link's own traffic die down

const QByteArray kFocuser = "/api/v1/focuser/0/";

// utime + stime of a process, seconds. The fields after the command name
// (which may hold blanks) start with the state, field 3; utime is field 14.
double cpuSeconds(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read /proc/<pid>/stat");
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    constexpr int kUtime = 14 - 3;
    constexpr int kStime = 15 - 3;
    if (fields.size() <= kStime) throw std::runtime_error("unexpected /proc/<pid>/stat");
    return double(fields[kUtime].toLongLong() + fields[kStime].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

void measureCpu(benchmark::State& state, qint64 pid, const std::function<void(Clock::time_point)>& during) {
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds(pid);
        const Clock::time_point start = Clock::now();
        during(start + kWindow);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        state.counters["cpu_s_per_s"] = (cpuSeconds(pid) - cpuBefore) / wall;
    }
}

// The program, linked by client 1, its link's own traffic over.
struct LinkedProgram : SharedByCases {
    LinkedProgram() {
        const HttpResponse link = client.put(kFocuser + "connected", "Connected=True&ClientID=1");
        if (!link.body.contains("\"ErrorNumber\":0"))
            throw std::runtime_error("link failed: " + link.body.toStdString());
        std::this_thread::sleep_for(kSettle);
    }
    DriverProgram program;
    KeepAliveClient client{program.port()};
};

void registerCase(const char* name, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name, std::move(run))->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}

}  // namespace

std::unique_ptr<SharedByCases> registerBenchmarks() {
    auto linked = std::make_unique<LinkedProgram>();
    LinkedProgram& p = *linked;
    registerCase("ProgramCpu/LinkedIdle", [&p](benchmark::State& state) {
        measureCpu(state, p.program.pid(), [](Clock::time_point end) { std::this_thread::sleep_until(end); });
    });
    registerCase("ProgramCpu/IsMovingPolledAt10Hz", [&p](benchmark::State& state) {
        int polls = 0;
        measureCpu(state, p.program.pid(), [&](Clock::time_point end) {
            for (Clock::time_point next = Clock::now(); next < end; next += kPollInterval) {
                if (p.client.get(kFocuser + "ismoving?ClientID=1").status != 200)
                    throw std::runtime_error("IsMoving did not answer 200");
                ++polls;
                std::this_thread::sleep_until(next + kPollInterval);
            }
        });
        state.counters["polls"] = polls;
    });
    return linked;
}
