// SPDX-License-Identifier: GPL-3.0-or-later
// Latency of GET /api/v1/focuser/0/position over a keep-alive connection:
// the program (A) against the floor program floor-http (B), a bare
// QHttpServer answering the same request beside the program's 10 ms timer,
// on the program's event loop, each a separate process, in
// alternating windows A B A B ... of 10 s, so that every window holds the
// poll loop's once-a-second controller readings. The cases: the program
// linked and idle, read back to back and by one client at random moments
// (pauses of 0 to 200 ms, the same ones for both programs, in windows of
// 20 s for enough samples), so that some reads fall inside a controller
// reading rather than one a second queueing behind it; while a client move
// runs, alone and with eight more clients polling at 10 Hz (the floor then
// gets the same eight); on a controller that answers 1.5 s late (a read
// must come back within about one reply wait). Each case reports p50, p99
// and max of both programs over all its windows, and the median and spread
// of the rounds' p50 and p99 ratios. DRAVO_BENCH_ROUNDS sets the rounds (3
// by default).

#include "bench/BenchMain.h"
#include "bench/ChildProgram.h"
#include "bench/DriverProgram.h"
#include "bench/KeepAliveClient.h"
#include "bench/Pacing.h"
#include "bench/Pollers.h"
#include "bench/Rounds.h"

#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr auto kWindow = std::chrono::seconds(10);  // ten of the poll loop's controller readings
// Reads at random moments come only about ten a second: the longer window
// gives their p99 a few hundred samples.
constexpr auto kRandomWindow = std::chrono::seconds(20);
constexpr auto kRandomGapMax = std::chrono::milliseconds(200);
constexpr unsigned kSeed = 1;           // of the random pauses
constexpr int kLongMoveTarget = 30000;  // steps; many minutes away at the default motor speed
constexpr int kMoveStartMs = 10000;     // the move engine's first chunk is under way by then
constexpr int kMovePollMs = 50;
constexpr int kLateReplyMs = 1500;                              // the slow controller's delay on every reply
constexpr auto kLateInterval = std::chrono::milliseconds(100);  // reads spread over its readings

const QByteArray kFocuser = "/api/v1/focuser/0/";
const QByteArray kPositionGet = kFocuser + "position?ClientID=1&ClientTransactionID=1";

void requireSuccess(const HttpResponse& response, const char* what) {
    if (response.status != 200 || !response.body.contains("\"ErrorNumber\":0"))
        throw std::runtime_error(std::string(what) + " failed: " + response.body.toStdString());
}

// The program, linked by a client as an absolute focuser.
struct LinkedDriver {
    explicit LinkedDriver(const QStringList& simulatorOptions = {})
        : program(DriverOptions{.simulatorOptions = simulatorOptions}) {
        requireSuccess(client.put(kFocuser + "connected", "Connected=True&ClientID=1"), "link");
    }

    qint64 position() { return client.get(kPositionGet).value().toInteger(-1); }

    // Returns once the motor has left its place.
    void startLongMove() {
        const qint64 from = position();
        requireSuccess(client.put(kFocuser + "move", "Position=" + QByteArray::number(kLongMoveTarget) + "&ClientID=1"),
                       "move");
        QElapsedTimer clock;
        clock.start();
        while (position() == from) {
            if (clock.elapsed() > kMoveStartMs) throw std::runtime_error("the long move did not start");
            QThread::msleep(kMovePollMs);
        }
    }

    void halt() {
        requireSuccess(client.put(kFocuser + "halt", "ClientID=1"), "halt");
        while (client.get(kFocuser + "ismoving?ClientID=1").value().toBool()) QThread::msleep(kMovePollMs);
    }

    DriverProgram program;
    KeepAliveClient client{program.port()};
};

// The floor program and a client of its own.
struct Floor {
    Floor() : program(benchProgram("floor-http"), {}) {}
    quint16 port() const { return quint16(program.firstLine().toUInt()); }
    ChildProgram program;
    KeepAliveClient client{port()};
};

// How one case loads the program it measures.
struct Load {
    Pace pace{};
    bool pollers = false;
    std::chrono::milliseconds window = kWindow;
};

// Position GETs for one window of a program, microseconds each.
std::vector<double> window(KeepAliveClient& client, quint16 port, const Load& load, int round) {
    const std::unique_ptr<Pollers> pollers = load.pollers ? std::make_unique<Pollers>(port) : nullptr;
    return timedWindow(load.window, load.pace, kSeed + unsigned(round), [&client] {
        if (client.get(kPositionGet).status != 200) throw std::runtime_error("position GET did not answer 200");
    });
}

void compare(benchmark::State& state, LinkedDriver& driver, Floor& floor, const Load& load) {
    compareInRounds(state, roundCount(kRounds),
                    {{"driver", [&](int round) { return window(driver.client, driver.program.port(), load, round); }},
                     {"floor", [&](int round) { return window(floor.client, floor.port(), load, round); }}});
}

struct Programs : SharedByCases {
    std::unique_ptr<LinkedDriver> linked;
    std::unique_ptr<Floor> bare;
    LinkedDriver& driver() { return startedOnce(linked); }
    Floor& floor() { return startedOnce(bare); }
};

}  // namespace

std::unique_ptr<SharedByCases> registerBenchmarks() {
    auto programs = std::make_unique<Programs>();
    Programs& p = *programs;
    registerOnce("PositionGet/Idle", [&p](benchmark::State& state) { compare(state, p.driver(), p.floor(), {}); });
    registerOnce("PositionGet/IdleRandomPolling", [&p](benchmark::State& state) {
        compare(state, p.driver(), p.floor(), {.pace = {.randomGapMax = kRandomGapMax}, .window = kRandomWindow});
    });
    registerOnce("PositionGet/Moving", [&p](benchmark::State& state) {
        p.driver().startLongMove();
        compare(state, p.driver(), p.floor(), {});
        p.driver().halt();
    });
    registerOnce("PositionGet/MovingWith8Pollers", [&p](benchmark::State& state) {
        p.driver().startLongMove();
        compare(state, p.driver(), p.floor(), {.pollers = true});
        p.driver().halt();
    });
    registerOnce("PositionGet/LateController", [&p](benchmark::State& state) {
        LinkedDriver slow({"--sim-late", QString::number(kLateReplyMs)});
        compare(state, slow, p.floor(), {.pace = {.interval = kLateInterval}});
    });
    return programs;
}
