// SPDX-License-Identifier: GPL-3.0-or-later
// Instructions per second of the idle, headless program against its
// floors, each a separate process under callgrind, in alternating rounds:
// the median of the rounds' ratios and their spread. Instruction counts,
// unlike CPU time, repeat from run to run on these machines. Needs valgrind.
//
// IdleInstructions/Linked: the program linked by an Alpaca client, against
// floor-http (the same job done bare: the 10 ms timer and a QHttpServer,
// with the same client's connection open on it, as the program's stays
// open) and floor-timer (the 10 ms timer alone, a lower floor), all on the
// program's event loop (Qt's own, not glib's).
// IdleInstructions/LinkedToADevice: the same on a serial device, the
// terminal of a simulator program of its own (not counted), as the program
// runs against a controller: without the simulator child it watches under
// --simulate. Against floor-http.
// IdleInstructions/IndiConnected: indi_varno_dravo connected over INDI on
// its pipe, as indiserver runs it, against floor-http, and
// indi_simulator_focus connected the same way beside it (it runs nothing
// at all while idle: no ratio over it).

#include "bench/BenchMain.h"
#include "bench/Callgrind.h"
#include "bench/ChildProgram.h"
#include "bench/DriverProgram.h"
#include "bench/IndiPeers.h"
#include "bench/KeepAliveClient.h"
#include "bench/Rounds.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {

constexpr int kRounds = 3;

const QByteArray kFocuser = "/api/v1/focuser/0/";

double linked(const DriverOptions& options, const QTemporaryDir& dumps, const std::string& name) {
    DriverOptions counted = options;
    counted.wrapper = callgrind::wrapper(dumps, name);
    DriverProgram program(counted);
    KeepAliveClient client(program.port());
    if (!client.put(kFocuser + "connected", "Connected=True&ClientID=1").body.contains("\"ErrorNumber\":0"))
        throw std::runtime_error("the driver did not link");
    return callgrind::instructionsPerSecond(dumps, name, program.pid());
}

double linkedDriver(const QTemporaryDir& dumps, const std::string& name) {
    return linked({}, dumps, name);
}

double linkedToADevice(const QTemporaryDir& dumps, const std::string& name) {
    const ChildProgram simulator(QCoreApplication::applicationDirPath() + "/../sim/varno-dravo-sim", {});
    return linked({.device = simulator.firstLine()}, dumps, name);
}

callgrind::Counted floorProgram(const char* program, const std::string& name) {
    return {name, [program](const QTemporaryDir& dumps, const std::string& name) {
                const ChildProgram floor(benchProgram(program), {}, callgrind::wrapper(dumps, name));
                return callgrind::instructionsPerSecond(dumps, name, floor.pid());
            }};
}

// floor-http with a client that said Connected and keeps its connection,
// as the linked program's client does.
callgrind::Counted floorHttpLinked() {
    return {"floor_http", [](const QTemporaryDir& dumps, const std::string& name) {
                const ChildProgram floor(benchProgram("floor-http"), {}, callgrind::wrapper(dumps, name));
                KeepAliveClient client(floor.firstLine().toUShort());
                if (client.put(kFocuser + "connected", "Connected=True&ClientID=1").status != 200)
                    throw std::runtime_error("floor-http did not answer");
                return callgrind::instructionsPerSecond(dumps, name, floor.pid());
            }};
}

callgrind::Counted connectedIndi(IndiPeer peer, const std::string& name, bool floor = true) {
    return {name,
            [peer](const QTemporaryDir& dumps, const std::string& name) {
                const ConnectedIndi program(peer, {.wrapper = callgrind::wrapper(dumps, name)});
                return callgrind::instructionsPerSecond(dumps, name, program.pid());
            },
            floor};
}

}  // namespace

std::unique_ptr<SharedByCases> registerBenchmarks() {
    callgrind::require();
    registerOnce("IdleInstructions/Linked", [](benchmark::State& state) {
        callgrind::compareInRounds(
            state, roundCount(kRounds),
            {{"driver", linkedDriver}, floorHttpLinked(), floorProgram("floor-timer", "floor_timer")});
    });
    registerOnce("IdleInstructions/LinkedToADevice", [](benchmark::State& state) {
        callgrind::compareInRounds(state, roundCount(kRounds), {{"driver", linkedToADevice}, floorHttpLinked()});
    });
    registerOnce("IdleInstructions/IndiConnected", [](benchmark::State& state) {
        callgrind::compareInRounds(state, roundCount(kRounds),
                                   {connectedIndi(IndiPeer::Driver, "indi_driver"),
                                    floorProgram("floor-http", "floor_http"),
                                    connectedIndi(IndiPeer::OtherDriver, "other_driver", false)});
    });
    return nullptr;
}
