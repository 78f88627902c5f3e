// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimArguments.h"

#include <gtest/gtest.h>

namespace {

TEST(SimArguments, DefaultsServeADravo2WithAProbe) {
    const sim::SimArguments a = sim::parseSimArguments({});
    EXPECT_TRUE(a.error.isEmpty());
    EXPECT_EQ(a.controller.model, sim::Model::Dravo2);
    EXPECT_TRUE(a.controller.probe);
    EXPECT_EQ(a.controller.temperatureC, 20.0);
    EXPECT_EQ(a.controller.position, 0);
    EXPECT_EQ(a.controller.speed, 1.0);
    EXPECT_TRUE(a.controller.wireTime);
    EXPECT_TRUE(a.link.isEmpty());
    EXPECT_FALSE(a.trace);
    EXPECT_FALSE(a.help);
}

TEST(SimArguments, ReadsEveryOption) {
    const sim::SimArguments a = sim::parseSimArguments(
        {"--model", "plain", "--no-probe", "--temperature=-4.5", "--position", "-1234", "--link", "/tmp/dravo",
         "--speed", "10", "--late", "1500", "--no-wire-time", "--trace", "--report-stops", "--help", "--version"});
    EXPECT_TRUE(a.error.isEmpty()) << a.error.toStdString();
    EXPECT_EQ(a.controller.model, sim::Model::Plain);
    EXPECT_FALSE(a.controller.probe);
    EXPECT_EQ(a.controller.temperatureC, -4.5);
    EXPECT_EQ(a.controller.position, -1234);
    EXPECT_EQ(a.link, "/tmp/dravo");
    EXPECT_EQ(a.controller.speed, 10.0);
    EXPECT_EQ(a.lateMs, 1500);
    EXPECT_FALSE(a.controller.wireTime);
    EXPECT_TRUE(a.trace);
    EXPECT_TRUE(a.reportStops);
    EXPECT_TRUE(a.help);
    EXPECT_TRUE(a.version);
}

TEST(SimArguments, RefusesBadOptions) {
    struct Case {
        QStringList arguments;
        const char* error;
    };
    const Case cases[] = {
        {{"--model", "big"}, "bad value for --model: big"},
        {{"--speed", "0"}, "bad value for --speed: 0"},
        {{"--speed=fast"}, "bad value for --speed: fast"},
        {{"--temperature", "warm"}, "bad value for --temperature: warm"},
        {{"--position", "1.5"}, "bad value for --position: 1.5"},
        {{"--position"}, "--position needs a value"},
        {{"--late", "-5"}, "bad value for --late: -5"},
        {{"--trace=yes"}, "unknown option: --trace=yes"},
        {{"--colour"}, "unknown option: --colour"},
        {{"dravo2"}, "unknown option: dravo2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::parseSimArguments(c.arguments).error, c.error) << c.arguments.join(' ').toStdString();
}

TEST(SimArguments, UsageListsOptionsAndControlCommands) {
    const QString usage = sim::simUsage();
    for (const char* word : {"--model plain|dravo2",
                             "--no-probe",
                             "--temperature C",
                             "--position N",
                             "--link PATH",
                             "--speed X",
                             "--late MS",
                             "--no-wire-time",
                             "--trace",
                             "--report-stops",
                             "--help",
                             "--version",
                             "mute",
                             "unmute",
                             "garbage off",
                             "short off",
                             "late MS",
                             "probe on",
                             "probe off",
                             "temp C",
                             "position N",
                             "status",
                             "quit"})
        EXPECT_TRUE(usage.contains(word)) << word;
}

}  // namespace
