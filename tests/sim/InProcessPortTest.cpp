// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/InProcessPort.h"

#include "platform/VirtualRuntime.h"
#include "sim/Controller.h"

#include <gtest/gtest.h>

namespace {

struct Wired {
    explicit Wired(sim::Options options = {})
        : controller([this] { return runtime.nowMs(); }, options),
          port(
              controller, [this] { return runtime.nowMs(); }, [this](qint64 ms) { runtime.advanceTo(ms); }) {}
    void open() {
        port.setPortNumber(2);
        port.setSpeed(9600);
        port.setReceiveTimeout(2);
        port.setConnected(true);
        port.clearBuffers();
    }
    VirtualRuntime runtime;
    sim::Controller controller;
    sim::InProcessPort port;
};

TEST(InProcessPort, CountedReceiveWaitsForTheWireTime) {
    Wired w;
    w.open();
    w.port.transmit(":RP");
    EXPECT_EQ(w.port.receiveCounted(7), "+000000");
    EXPECT_EQ(w.runtime.nowMs(), 11);  // 10 characters at 9600 baud
    EXPECT_EQ(w.port.portNumber(), 2);
    EXPECT_EQ(w.port.speed(), 9600);
    EXPECT_EQ(w.port.receiveTimeout(), 2);
}

TEST(InProcessPort, MutedControllerTimesOutAfterTheReceiveTimeout) {
    Wired w;
    w.open();
    w.controller.setMuted(true);
    w.port.transmit("\x06");
    EXPECT_THROW(w.port.receiveCounted(1), SerialError);
    EXPECT_EQ(w.runtime.nowMs(), 2000);
    w.port.setReceiveTimeout(5);
    EXPECT_THROW(w.port.receiveCounted(1), SerialError);
    EXPECT_EQ(w.runtime.nowMs(), 7000);
}

TEST(InProcessPort, ShortReplyStaysBufferedAfterTheTimeout) {
    Wired w;
    w.open();
    w.controller.setShort(true);
    w.port.transmit(":RP");
    EXPECT_THROW(w.port.receiveCounted(7), SerialError);
    EXPECT_EQ(w.port.receiveCounted(6), "+00000");
    EXPECT_EQ(w.runtime.nowMs(), 2000);
}

TEST(InProcessPort, LateReplyOutlivesTheTimeoutAndTheClearing) {
    Wired w;
    w.open();
    w.controller.setLateMs(2500);
    w.port.transmit(":RP");
    EXPECT_THROW(w.port.receiveCounted(7), SerialError);
    w.port.transmit("###");
    w.port.clearBuffers();
    w.controller.setLateMs(0);
    w.port.transmit("\x06");
    EXPECT_EQ(w.port.receiveCounted(1), "+");  // the late reply, not the identification
    EXPECT_GE(w.runtime.nowMs(), 2500);
}

TEST(InProcessPort, ClearingDiscardsWhatHasArrived) {
    Wired w;
    w.open();
    w.port.transmit("\x06");
    w.runtime.advanceTo(100);
    w.port.clearBuffers();
    w.port.transmit("S");
    EXPECT_EQ(w.port.receiveCounted(1), "0");
}

TEST(InProcessPort, UnavailableOrClosedPortFails) {
    Wired w;
    w.port.setAvailable(false);
    EXPECT_THROW(w.port.setConnected(true), SerialError);
    EXPECT_FALSE(w.port.connected());
    EXPECT_THROW(w.port.transmit(":RP"), SerialError);
    EXPECT_THROW(w.port.receiveCounted(1), SerialError);
    EXPECT_THROW(w.port.clearBuffers(), SerialError);
    EXPECT_TRUE(w.controller.transcript().isEmpty());
    w.port.setAvailable(true);
    w.open();
    EXPECT_TRUE(w.port.connected());
    w.port.setConnected(false);
    EXPECT_FALSE(w.port.connected());
}

}  // namespace
