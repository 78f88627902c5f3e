// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/MoveEngine.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"
#include "traffic/TrafficWindow.h"

#include <gtest/gtest.h>

namespace {

const auto moveCommands = TestDriver::moveCommands;
using End = ClientMoves::End;

// A connected driver with its poll timer stopped, so a test drives the
// move engine alone; the traffic window is open to catch its traces.
class MoveEngine : public ::testing::Test {
protected:
    explicit MoveEngine(sim::Options options = {.speed = 10}) : d(options) { d.startConnected(); }
    frmHandBoxT& hb() { return *d.windows.handBox; }
    QString trace() { return d.windows.trafficWindow()->txtTraffic.text(); }
    void untilIdle() {
        while (d.controller.moving()) d.runtime.run(10);
    }
    // A client's move to target, carried out by the engine alone: how it ended.
    ClientMoves::Outcome carryOut(qint32 target) {
        const ClientMoves::Ticket ticket = d.moves.request(this, target);
        ExecuteClientMove(d.ctx);
        return d.moves.outcome(ticket).value();
    }
    TestDriver d;
};

TEST_F(MoveEngine, ClientMoveGoesInChunksOfAtMost999) {
    d.s.g_bAbsolute = true;
    const ClientMoves::Outcome outcome = carryOut(2500);
    EXPECT_EQ(outcome.end, End::Reached);
    EXPECT_EQ(outcome.position, 2500);
    EXPECT_EQ(moveCommands(d.takeTranscript()), (QStringList{":F10999#", ":F10999#", ":F10502#"}));
    EXPECT_EQ(d.s.g_lPosition, 2500);
    EXPECT_EQ(d.controller.position(), 2500);
    EXPECT_FALSE(d.controller.moving());
    EXPECT_FALSE(d.s.g_bmoving);
    const QString t = trace();
    EXPECT_TRUE(t.contains("step=: 1 0 999absgoto=999\r\nstep=: 1 0 999absgoto=502"));
    EXPECT_TRUE(t.contains("step=: 1 0 502absgoto=0"));
    EXPECT_TRUE(t.contains("delta: 2500"));
}

TEST_F(MoveEngine, ClientMoveToWhereItIsSendsNoMoveButStillWaits) {
    d.s.g_bAbsolute = true;
    d.s.g_lPosition = 100;
    d.controller.setPosition(100);
    EXPECT_EQ(carryOut(100).end, End::Reached);
    const QStringList t = d.takeTranscript();
    EXPECT_TRUE(moveCommands(t).isEmpty());
    // The last pass read the end position and an idle motor: nothing more to read.
    EXPECT_EQ(t, (QStringList{":RP", "S"}));
}

TEST_F(MoveEngine, RefusedClientMovesComeBackAsErrors) {
    d.s.g_bAbsolute = false;
    d.s.g_lMaxInc = 1000;
    const ClientMoves::Outcome outcome = carryOut(-1500);
    EXPECT_EQ(outcome.end, End::Refused);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->number, 0x80040405u);
    EXPECT_EQ(outcome.error->description, "Move: The property value is out of range");
    EXPECT_TRUE(trace().contains(" (out of range but execute anyway = -1500)"));
    EXPECT_TRUE(moveCommands(d.takeTranscript()).isEmpty());
    EXPECT_FALSE(d.s.g_bmoving);
}

// Clients of interface version 3 and later may move while host
// compensation runs; compensation then counts from the present temperature.
TEST_F(MoveEngine, ClientMoveIsCarriedOutWhileHostCompensationRuns) {
    d.s.g_bAbsolute = false;
    d.s.g_bCanTemp = d.s.g_bAllowTempComp = true;
    d.s.g_dTemperature = 18.5;
    EXPECT_EQ(carryOut(10).end, End::Reached);
    EXPECT_EQ(moveCommands(d.takeTranscript()), QStringList{":F10010#"});
    EXPECT_EQ(d.s.g_dLastCompTemp, 18.5);
}

TEST_F(MoveEngine, ButtonMoveIsSentWholeAndBookedAtOnce) {
    struct Case {
        bool absolute;
        bool reverse;
        bool halfStep;
        bool fullTorque;
        qint32 target;
        const char* command;
        qint32 positionAfter;
    };
    const Case cases[] = {
        {true, false, false, false, 120, ":F10020#", 120},     {true, true, false, false, 150, ":F00050#", 50},
        {true, false, true, false, 120, ":F11020#", 120},      {true, false, true, true, 120, ":F12020#", 120},
        {false, false, false, false, 1500, ":F101500#", 1600}, {false, false, false, false, -30, ":F00030#", 70},
    };
    for (const Case& c : cases) {
        untilIdle();
        d.controller.setPosition(100);
        d.s.g_lPosition = 100;
        d.s.g_bAbsolute = c.absolute;
        d.s.g_bReverse = c.reverse;
        d.s.g_bHalfStep = c.halfStep;
        d.s.g_bFullTorque = c.fullTorque;
        d.s.g_lMaxInc = 1000;
        d.takeTranscript();
        MoveFocuser(d.ctx, c.target, MoveKind::HandBox);
        EXPECT_EQ(moveCommands(d.takeTranscript()), QStringList{c.command}) << c.command;
        EXPECT_EQ(d.s.g_lPosition, c.positionAfter) << c.command;
    }
    EXPECT_TRUE(trace().contains(" (out of range but execute anyway = 1500)"));
    EXPECT_TRUE(trace().contains("Sent move1"));
    EXPECT_TRUE(trace().contains("Move1 step=: 1 0 1500"));
}

TEST_F(MoveEngine, ReleasedButtonStopsTheRunningMove) {
    d.s.g_bAbsolute = false;
    MoveFocuser(d.ctx, -200, MoveKind::HandBox);
    ASSERT_TRUE(d.controller.moving());
    d.s.g_lLastButton = 1;  // a button had moved the focuser, and is now up
    d.takeTranscript();
    MoveFocuser(d.ctx, -5, MoveKind::HandBox);
    const QStringList t = d.takeTranscript();
    EXPECT_EQ(moveCommands(t), QStringList{":F00001#"});
    EXPECT_EQ(t.last(), ":RP");
    d.runtime.run(100);
    EXPECT_FALSE(d.controller.moving());
}

TEST_F(MoveEngine, CompensationMoveWithoutCompensationLeavesThePosition) {
    d.s.g_bAbsolute = false;
    d.s.g_bTempComp = false;
    d.controller.setPosition(40);
    MoveFocuser(d.ctx, 10, MoveKind::Compensation);
    EXPECT_EQ(moveCommands(d.takeTranscript()), QStringList{":F10010#"});
    EXPECT_EQ(d.s.g_lPosition, 40);
}

TEST_F(MoveEngine, SilentControllerIsRetriedThenTheLinkDropped) {
    d.s.g_bAbsolute = true;
    d.controller.setMuted(true);
    // After the drop the move waits for the port; closing the window ends it.
    d.runtime.onMessage = [&](const QString& text, MessageKind) {
        if (text.endsWith("Disconnecting")) d.runtime.post([&] { hb().requestClose(); });
    };
    EXPECT_EQ(carryOut(500).end, End::LinkLost);
    QStringList expected;
    for (int i = 1; i <= 5; ++i)
        expected << "VARNO DRAVO did not respond to RP/S command on Comm Port = 2 will retry 5 times, "
                    "retry count = " +
                        QString::number(i);
    expected << "VARNO DRAVO did not respond to move command on Comm Port = 2 Disconnecting";
    ASSERT_GE(d.runtime.messages().size(), 6);
    EXPECT_EQ(d.runtime.messages().mid(0, 6), expected);
    EXPECT_EQ(d.takeTranscript().count("###"), 4);
    EXPECT_FALSE(d.port.connected());
    EXPECT_EQ(hb().ManualConnect.value(), 0);
    EXPECT_TRUE(hb().ManualConnect.enabled());
    EXPECT_EQ(d.s.g_dTemperature, -99.9);
    EXPECT_FALSE(d.s.g_bCanTemp);
}

TEST_F(MoveEngine, MoveWaitingForAClosedPortEndsAtShutdown) {
    d.port.setConnected(false);
    d.runtime.post([&] { hb().requestClose(); });
    d.s.g_bAbsolute = false;
    MoveFocuser(d.ctx, 50, MoveKind::HandBox);
    EXPECT_TRUE(hb().unloadedAlready());
    EXPECT_TRUE(moveCommands(d.takeTranscript()).isEmpty());
}

TEST_F(MoveEngine, HaltEndsAClientMoveWaitingForAClosedPort) {
    d.port.setConnected(false);
    d.runtime.post([&] { d.moves.halt(&d); });
    d.s.g_bAbsolute = true;
    EXPECT_EQ(carryOut(500).end, End::LinkLost);
    EXPECT_FALSE(d.s.g_bmoving);
    EXPECT_TRUE(moveCommands(d.takeTranscript()).isEmpty());
}

TEST_F(MoveEngine, MoveWaitingForAClosedPortGoesOutOnReconnect) {
    d.port.setConnected(false);
    hb().showDisconnected();
    d.runtime.post([&] { d.connect(); });
    d.s.g_bAbsolute = false;
    MoveFocuser(d.ctx, 50, MoveKind::HandBox);
    EXPECT_EQ(moveCommands(d.takeTranscript()), QStringList{":F10050#"});
}

}  // namespace
