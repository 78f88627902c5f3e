// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Controller.h"

#include <gtest/gtest.h>

namespace {

using sim::Controller;

struct Clocked {
    explicit Clocked(sim::Options options = {.wireTime = false}) : controller([this] { return now; }, options) {}
    QByteArray sayAt(qint64 ms, const QByteArray& bytes) {
        now = ms;
        controller.input(bytes);
        return controller.read(controller.pending());
    }
    qint64 now = 0;
    Controller controller;
};

// Default step time is 50 ms, so 20 steps take one second.
TEST(ControllerTiming, MoveAdvancesWithTheClock) {
    Clocked c;
    c.sayAt(0, ":F10020#");
    EXPECT_EQ(c.sayAt(0, "S"), "1");
    EXPECT_EQ(c.sayAt(499, ":RP"), "+000009");
    EXPECT_EQ(c.sayAt(500, ":RP"), "+000010");
    EXPECT_EQ(c.sayAt(999, "S"), "1");
    EXPECT_EQ(c.sayAt(1000, "S:RP"), "0+000020");
    EXPECT_EQ(c.sayAt(5000, ":RP"), "+000020");
}

TEST(ControllerTiming, StepTimeIsTheLongerSettingShortenedByTheSpeedFactor) {
    struct Case {
        const char* settings;
        double speed;
        qint64 msFor10Steps;
    };
    for (const Case& k : {Case{"", 1, 500}, Case{":CO020#:CS030#", 1, 300}, Case{":CO040#:CS030#", 1, 400},
                          Case{"", 2, 250}, Case{":CO100#", 0.5, 2000}}) {
        Clocked c({.speed = k.speed, .wireTime = false});
        c.sayAt(0, k.settings);
        c.sayAt(0, ":F00010#");
        EXPECT_EQ(c.sayAt(k.msFor10Steps - 1, ":RP"), "-000009") << k.settings << " x" << k.speed;
        EXPECT_EQ(c.sayAt(k.msFor10Steps, "S:RP"), "0-000010") << k.settings << " x" << k.speed;
    }
}

// The driver stops a move by a one-step move in the same direction.
TEST(ControllerTiming, NewMoveReplacesTheMoveInProgress) {
    Clocked c;
    c.sayAt(0, ":F10999#");
    c.sayAt(1000, ":F10001#");
    EXPECT_EQ(c.sayAt(1049, "S:RP"), "1+000020");
    EXPECT_EQ(c.sayAt(1050, "S:RP"), "0+000021");
    EXPECT_EQ(c.controller.stepMode(), 0);
}

TEST(ControllerTiming, CounterSetWhileMovingCarriesTheMoveOn) {
    Clocked c;
    c.sayAt(0, ":F10020#");
    c.sayAt(500, ":CP+001000#");
    EXPECT_EQ(c.sayAt(1000, ":RP"), "+001010");
    c.sayAt(2000, ":F11004#");
    c.controller.setPosition(-50);
    c.now = 2200;
    EXPECT_EQ(c.controller.position(), -46);
    EXPECT_FALSE(c.controller.moving());
    EXPECT_EQ(c.controller.stepMode(), 1);
}

TEST(ControllerTiming, GotoMovesToTheStoredPositionAtMotorSpeed) {
    Clocked c;
    c.sayAt(0, ":CP+000100#:CQ3:CP+000120#:G3");
    EXPECT_EQ(c.sayAt(500, "S:RP"), "1+000110");
    EXPECT_EQ(c.sayAt(1000, "S:RP"), "0+000100");
}

// A character at 9600 baud 8N1 takes 1.042 ms.
TEST(ControllerTiming, WireTimeDelaysCommandsAndReplies) {
    qint64 now = 0;
    Controller controller([&] { return now; });
    controller.input(":RP");  // processed at 3.1 ms; the 7th reply byte arrives at 10.4 ms
    EXPECT_EQ(controller.availableAt(9), 5);
    EXPECT_EQ(controller.availableAt(10), 6);
    EXPECT_EQ(controller.timeWhenAvailable(7), 11);
    controller.input(":RP");  // queues behind the first on both lines
    EXPECT_EQ(controller.timeWhenAvailable(14), 18);
    EXPECT_FALSE(controller.timeWhenAvailable(15).has_value());
    EXPECT_EQ(controller.read(14), "+000000+000000");
}

TEST(ControllerTiming, WireTimeDelaysTheStartOfAMove) {
    qint64 now = 0;
    Controller controller([&] { return now; });
    controller.input(":F10001#");  // 8 characters: the move starts at 8.3 ms
    now = 58;
    EXPECT_TRUE(controller.moving());
    now = 59;
    EXPECT_FALSE(controller.moving());
    EXPECT_EQ(controller.position(), 1);
}

TEST(ControllerTiming, LateRepliesArriveLate) {
    struct Case {
        bool wireTime;
        qint64 lastByteMs;
    };
    for (const Case& k : {Case{false, 2500}, Case{true, 2511}}) {
        qint64 now = 0;
        Controller controller([&] { return now; }, {.wireTime = k.wireTime});
        controller.setLateMs(2500);
        controller.input(":RP");
        EXPECT_EQ(controller.availableAt(2000), 0);
        EXPECT_EQ(controller.timeWhenAvailable(7), k.lastByteMs);
        controller.clearOutput();
        EXPECT_EQ(controller.pending(), 0);
    }
}

}  // namespace

namespace {

// A burst of noise: stray characters every 2 ms among the replies, then a
// quiet line.
TEST(ControllerTiming, NoiseComesAmongTheRepliesForItsTimeOnly) {
    Clocked c;
    c.controller.makeNoise(10);
    EXPECT_TRUE(c.controller.noise());
    EXPECT_EQ(c.sayAt(3, "S"), "??0");
    EXPECT_EQ(c.sayAt(20, "S"), "???0");
    EXPECT_FALSE(c.controller.noise());
    EXPECT_EQ(c.sayAt(40, "S"), "0");
}

// A burst of garble, as a failing adapter makes: the replies to the
// commands of its time keep their length but hold no digits, then the
// replies are whole again.
TEST(ControllerTiming, AGarbledBurstGarblesTheRepliesOfItsTimeOnly) {
    Clocked c;
    c.controller.garbleFor(1000);
    EXPECT_TRUE(c.controller.garbage());
    EXPECT_EQ(c.sayAt(999, ":RP"), "???????");
    EXPECT_EQ(c.sayAt(1000, ":RP"), "+000000");
    EXPECT_FALSE(c.controller.garbage());
}

}  // namespace
