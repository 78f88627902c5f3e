// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ControlCommands.h"

#include "sim/Controller.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using sim::Controller;

TEST(ControlCommands, SwitchFaultsAndState) {
    struct Case {
        const char* line;
        std::function<bool(const Controller&)> holds;
    };
    const Case cases[] = {
        {"mute", [](const Controller& c) { return c.muted(); }},
        {"  mute  ", [](const Controller& c) { return c.muted(); }},
        {"garbage", [](const Controller& c) { return c.garbage(); }},
        {"garbage 1000", [](const Controller& c) { return c.garbage(); }},
        {"short", [](const Controller& c) { return c.shortReplies(); }},
        {"late 2500", [](const Controller& c) { return c.lateMs() == 2500; }},
        {"probe off", [](const Controller& c) { return !c.probe(); }},
        {"temp 12.5", [](const Controller& c) { return c.temperature() == 12.5; }},
        {"temp -3", [](const Controller& c) { return c.temperature() == -3; }},
        {"position -1234", [](const Controller& c) { return c.position() == -1234; }},
        {"speed 2.5", [](const Controller& c) { return c.speed() == 2.5; }},
    };
    for (const Case& k : cases) {
        Controller controller([] { return 0; });
        const sim::ControlResult result = sim::applyControlCommand(controller, k.line);
        EXPECT_TRUE(k.holds(controller)) << k.line;
        EXPECT_TRUE(result.error.isEmpty()) << k.line;
        EXPECT_FALSE(result.quit) << k.line;
    }
}

TEST(ControlCommands, OffCommandsUndoTheirFaults) {
    Controller controller([] { return 0; });
    for (const char* line : {"mute", "garbage", "garbage 1000", "short", "late 300", "probe off"})
        sim::applyControlCommand(controller, line);
    for (const char* line : {"unmute", "garbage off", "short off", "late 0", "probe on"})
        sim::applyControlCommand(controller, line);
    EXPECT_FALSE(controller.muted());
    EXPECT_FALSE(controller.garbage());
    EXPECT_FALSE(controller.shortReplies());
    EXPECT_EQ(controller.lateMs(), 0);
    EXPECT_TRUE(controller.probe());
}

TEST(ControlCommands, StatusQuitAndComplaints) {
    Controller controller([] { return 0; }, {.temperatureC = 12.5});
    sim::applyControlCommand(controller, "position 42");
    EXPECT_EQ(sim::applyControlCommand(controller, "status").output, "position=42 moving=0 temperature=12.5 probe=on");
    EXPECT_TRUE(sim::applyControlCommand(controller, "quit").quit);
    EXPECT_EQ(sim::applyControlCommand(controller, "").error, "");
    EXPECT_EQ(sim::applyControlCommand(controller, "late").error, "usage: late MS");
    EXPECT_EQ(sim::applyControlCommand(controller, "late soon").error, "late: not a number of milliseconds: soon");
    EXPECT_EQ(sim::applyControlCommand(controller, "garbage soon").error,
              "garbage: not a number of milliseconds: soon");
    EXPECT_EQ(sim::applyControlCommand(controller, "temp warm").error, "temp: not a temperature: warm");
    EXPECT_EQ(sim::applyControlCommand(controller, "speed 0").error, "speed: not a speed factor: 0");
    EXPECT_EQ(sim::applyControlCommand(controller, "fly away").error, "unknown command: fly away (see --help)");
    EXPECT_EQ(controller.position(), 42);
}

}  // namespace
