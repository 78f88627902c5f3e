// SPDX-License-Identifier: GPL-3.0-or-later
// The round trip of an INDI read: a getProperties of ABS_FOCUS_POSITION,
// sent only when nothing the program sent before is left unread, until the
// definition it causes has come. The same client reads, each on a pipe of
// its own as indiserver runs it, indi_varno_dravo on its simulated
// controller (the driver), indi_simulator_focus (another driver, Debian's
// indi-bin) and floor-indi (the pipe's floor: a bare Qt program on the
// driver's event loop that answers getProperties with a fixed definition),
// in alternating windows of 10 s, so that every window holds the poll
// loop's once-a-second controller readings. The cases: idle, read back to
// back and at random moments (pauses of 0 to 200 ms, the same ones for all,
// in windows of 20 s), so that some reads fall inside a controller reading;
// during a long move of the driver, alone and with eight Alpaca clients
// polling IsMoving and Position at 10 Hz (against the floor: the other
// driver answers nothing while its own move runs); on a controller that
// answers 1.5 s late (a read every 100 ms). Each case reports p50, p99 and
// max of each program over all its windows, and the median and spread of
// the rounds' p50 and p99 ratios of the driver over each other program.
// DRAVO_BENCH_ROUNDS sets the rounds (3 by default).

#include "bench/BenchMain.h"
#include "bench/IndiPeers.h"
#include "bench/Pacing.h"
#include "bench/Pollers.h"
#include "bench/Rounds.h"

#include <QStandardPaths>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr auto kWindow = std::chrono::seconds(10);  // ten of the poll loop's controller readings
// Reads at random moments come only about ten a second: the longer window
// gives their p99 a few hundred samples.
constexpr auto kRandomWindow = std::chrono::seconds(20);
constexpr auto kRandomGapMax = std::chrono::milliseconds(200);
constexpr unsigned kSeed = 1;  // of the random pauses
// Far enough that the move outlasts the measurement, steps.
constexpr int kLongMoveTarget = 30'000;
constexpr int kLateReplyMs = 1500;                              // the slow controller's delay on every reply
constexpr auto kLateInterval = std::chrono::milliseconds(100);  // reads spread over its readings

// How one case reads.
struct Load {
    Pace pace{};
    std::chrono::milliseconds window = kWindow;
};

Side side(const char* name, ConnectedIndi& program, const Load& load) {
    return {name, [&program, load](int round) {
                return timedWindow(load.window, load.pace, kSeed + unsigned(round), [&program] { program.read(); });
            }};
}

struct Programs : SharedByCases {
    std::unique_ptr<ConnectedIndi> driver, otherDriver, floor;
    ConnectedIndi& theDriver() { return startedOnce(driver, IndiPeer::Driver); }
    ConnectedIndi& theOtherDriver() { return startedOnce(otherDriver, IndiPeer::OtherDriver); }
    ConnectedIndi& theFloor() { return startedOnce(floor, IndiPeer::PipeFloor); }

    void idle(benchmark::State& state, const Load& load) {
        compareInRounds(state, roundCount(kRounds),
                        {side("driver", theDriver(), load), side("other_driver", theOtherDriver(), load),
                         side("floor", theFloor(), load)});
    }
    void moving(benchmark::State& state, bool pollers) {
        ConnectedIndi& moving = theDriver();
        moving.startMove(kLongMoveTarget);
        {
            const std::unique_ptr<Pollers> polling = pollers ? std::make_unique<Pollers>(moving.alpacaPort()) : nullptr;
            compareInRounds(state, roundCount(kRounds), {side("driver", moving, {}), side("floor", theFloor(), {})});
        }
        // A move that ended before the measurement did has measured the wrong thing.
        if (moving.read().attribute("state") != "Busy") throw std::runtime_error("the move ended too soon");
        moving.abortMove();
    }
};

}  // namespace

std::unique_ptr<SharedByCases> registerBenchmarks() {
    if (QStandardPaths::findExecutable("indi_simulator_focus").isEmpty())
        throw std::runtime_error("needs indi_simulator_focus (Debian package indi-bin)");
    auto programs = std::make_unique<Programs>();
    Programs& p = *programs;
    registerOnce("IndiRead/Idle", [&p](benchmark::State& state) { p.idle(state, {}); });
    registerOnce("IndiRead/IdleRandomReads", [&p](benchmark::State& state) {
        p.idle(state, {.pace = {.randomGapMax = kRandomGapMax}, .window = kRandomWindow});
    });
    registerOnce("IndiRead/Moving", [&p](benchmark::State& state) { p.moving(state, false); });
    registerOnce("IndiRead/MovingWith8Pollers", [&p](benchmark::State& state) { p.moving(state, true); });
    registerOnce("IndiRead/LateController", [&p](benchmark::State& state) {
        ConnectedIndi slow(IndiPeer::Driver, {.driverOptions = "--sim-late " + QString::number(kLateReplyMs)});
        const Load late{.pace = {.interval = kLateInterval}};
        compareInRounds(state, roundCount(kRounds), {side("driver", slow, late), side("floor", p.theFloor(), late)});
    });
    return programs;
}
