// SPDX-License-Identifier: GPL-3.0-or-later
// How soon a client move is over once the motor stops: 2500-step moves,
// there and back, of the linked program on the simulator program, which
// names the moment each move's motor stops (--report-stops, on the
// monotonic clock this program reads too). A move is over for its client
// when IsMoving reads False and Position its target; the client polls them
// every millisecond. Each move runs the motor 1 % slower than the one
// before: the stop then falls at a different point of the move engine's
// status pass each time, as it does for moves of all sizes, instead of at
// the same point for every move of the same size. Reports the median, min,
// max and 90th percentile of 20 moves, in milliseconds after the stop, and
// the 90th percentile in status passes of the final wait (position, then
// status), which take 27 to 33 ms here.

#include "bench/BenchMain.h"
#include "bench/ChildProgram.h"
#include "bench/DriverProgram.h"
#include "bench/KeepAliveClient.h"
#include "bench/Stats.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMoves = 20;
constexpr int kMoveSteps = 2500;
constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr auto kSettle = std::chrono::seconds(2);      // the link's own traffic dies down
constexpr auto kMoveLimit = std::chrono::seconds(60);  // a move that takes longer has failed
// The simulated motor runs this many times faster, so that 20 moves take
// about a minute; the driver's passes keep their real pace.
constexpr double kMotorSpeed = 50;
constexpr double kSlowerEachMove = 0.01;
// One status pass of the move engine's final wait, position and status
// with their pauses: 27 to 33 ms here, timed from the simulator's --trace
// lines as they came. This benchmark keeps the simulator's output in a
// file, untimed, so it takes the pass as given.
constexpr double kStatusPassMs = 30;

const QByteArray kFocuser = "/api/v1/focuser/0/";

double monotonicUs(Clock::time_point t) {
    return double(std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
}

// The time the simulator gave for the end of its latest move, microseconds.
double lastStopUs(const ChildProgram& simulator) {
    static const QRegularExpression stop("motor stops at (\\d+)");
    QRegularExpressionMatchIterator matches = stop.globalMatch(QString::fromLocal8Bit(simulator.errorOutput()));
    double last = -1;
    while (matches.hasNext()) last = matches.next().captured(1).toDouble();
    if (last < 0) throw std::runtime_error("the simulator reported no stop");
    return last;
}

// Moves to the target and returns when its client sees the move over.
Clock::time_point moveUntilOver(KeepAliveClient& client, int target) {
    const HttpResponse move = client.put(kFocuser + "move", "Position=" + QByteArray::number(target) + "&ClientID=1");
    if (!move.body.contains("\"ErrorNumber\":0")) throw std::runtime_error("move failed: " + move.body.toStdString());
    const Clock::time_point limit = Clock::now() + kMoveLimit;
    while (Clock::now() < limit) {
        if (!client.get(kFocuser + "ismoving?ClientID=1").value().toBool() &&
            client.get(kFocuser + "position?ClientID=1").value().toInt(-1) == target)
            return Clock::now();
        std::this_thread::sleep_for(kPollInterval);
    }
    throw std::runtime_error("the move did not end");
}

void moveEnd(benchmark::State& state) {
    ChildProgram simulator(QCoreApplication::applicationDirPath() + "/../sim/varno-dravo-sim",
                           {"--report-stops", "--speed", QString::number(kMotorSpeed)});
    DriverProgram program({.device = simulator.firstLine()});
    KeepAliveClient client(program.port());
    const HttpResponse link = client.put(kFocuser + "connected", "Connected=True&ClientID=1");
    if (!link.body.contains("\"ErrorNumber\":0")) throw std::runtime_error("link failed: " + link.body.toStdString());
    std::this_thread::sleep_for(kSettle);

    std::vector<double> afterStopMs;
    for (auto _ : state) {
        for (int move = 0; move < kMoves; ++move) {
            simulator.send("speed " + QByteArray::number(kMotorSpeed / (1 + kSlowerEachMove * move), 'f', 4));
            const Clock::time_point over = moveUntilOver(client, move % 2 == 0 ? kMoveSteps : 0);
            afterStopMs.push_back((monotonicUs(over) - lastStopUs(simulator)) / 1000);
        }
    }
    const Spread spread = spreadOf(afterStopMs);
    state.counters["over_after_stop_ms_median"] = spread.median;
    state.counters["over_after_stop_ms_min"] = spread.min;
    state.counters["over_after_stop_ms_max"] = spread.max;
    const double p90 = percentile(afterStopMs, 0.90);
    state.counters["over_after_stop_ms_p90"] = p90;
    state.counters["over_after_stop_passes_p90"] = p90 / kStatusPassMs;
}

}  // namespace

std::unique_ptr<SharedByCases> registerBenchmarks() {
    benchmark::RegisterBenchmark("MoveEnd/2500StepsOverAfterMotorStops", moveEnd)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    return nullptr;
}
