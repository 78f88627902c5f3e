// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Controller.h"

#include <gtest/gtest.h>

namespace {

using sim::Controller;
using sim::Model;

struct Bench {
    explicit Bench(sim::Options options = {}) : controller([this] { return now; }, withoutWireTime(options)) {}
    static sim::Options withoutWireTime(sim::Options options) {
        options.wireTime = false;
        return options;
    }
    // Writes the bytes and takes whatever reply they produced.
    QByteArray say(const QByteArray& bytes) {
        controller.input(bytes);
        return controller.read(controller.pending());
    }
    qint64 now = 0;
    Controller controller;
};

struct Exchange {
    const char* setup;  // written first; its replies are dropped
    const char* command;
    const char* dravo2;  // reply of a Dravo2
    const char* plain;   // reply of a plain controller
};

const Exchange exchanges[] = {
    {"", "\x06", "S", "S"},
    {"", "S", "0", "0"},
    {"", ":RP", "+000000", "+000000"},
    {":CP+001234#", ":RP", "+001234", "+001234"},
    {":CP-001234#", ":RP", "-001234", "-001234"},
    {":CP+020000#", ":RP", "+020000", "+020000"},
    {":CP+1234567#", ":RP", "+999999", "+999999"},
    {"", ":RT", "0200", "0200"},
    {":CP+001500#:CQ2:CP+000000#", ":RQ2", "+001500", ""},
    {"", ":RQ4", "+000000", ""},
    {":CP-000042#:CQ0", ":RQ0", "-000042", ""},
    {"", ":RA", "+015", ""},
    {":TT-015#", ":RA", "-015", ""},
    {":TT+100#", ":RA", "+100", ""},
    {":TT+101#", ":RA", "+015", ""},
    {":TS254#", ":RB", "254", ""},
    {":TS255#", ":RB", "010", ""},
    {":TB005#", ":RE", "005", ""},
    {":TC05#", ":RH", "05", ""},
    {":TC00#", ":RH", "10", ""},
    {":TA2", ":RG", "2", ""},
    {":TA1:TA0#", ":RG", "0", ""},
    {":TA3", ":RG", "0", ""},
    {"", ":RI", "0200", ""},
    {"", ":CO050#", "", ""},
    {"", ":F10000#", "", ""},
    {"", ":XY", "", ""},
};

TEST(ControllerProtocol, AnswersEachCommandAsItsModelDoes) {
    for (const Exchange& e : exchanges) {
        for (Model model : {Model::Dravo2, Model::Plain}) {
            Bench bench({.model = model});
            bench.say(e.setup);
            EXPECT_EQ(bench.say(e.command), model == Model::Dravo2 ? e.dravo2 : e.plain)
                << e.setup << " then " << e.command << (model == Model::Plain ? " (plain)" : "");
        }
    }
}

TEST(ControllerProtocol, KeepsTheMotorSettings) {
    Bench bench;
    bench.say(":CO020#:CF005#:CS030#:CW3#:CC1#");
    EXPECT_EQ(bench.controller.stepTime(), 20);
    EXPECT_EQ(bench.controller.stepTimeOff(), 5);
    EXPECT_EQ(bench.controller.minStepTime(), 30);
    EXPECT_EQ(bench.controller.phase(), 3);
    EXPECT_TRUE(bench.controller.coilsOff());
    EXPECT_DOUBLE_EQ(bench.controller.msPerStep(), 30);
    bench.say(":CW4#:CC0");
    EXPECT_EQ(bench.controller.phase(), 3);
    EXPECT_FALSE(bench.controller.coilsOff());
}

TEST(ControllerProtocol, KeepsTheCompensationValues) {
    Bench bench;
    bench.say(":TT-007#:TS020#:TB005#:TC75#:TA2");
    EXPECT_EQ(bench.controller.compTemperatureStep(), -7);
    EXPECT_EQ(bench.controller.compSteps(), 20);
    EXPECT_EQ(bench.controller.compBacklash(), 5);
    EXPECT_EQ(bench.controller.compSeconds(), 75);
    EXPECT_EQ(bench.controller.compMode(), 2);
}

TEST(ControllerProtocol, PlainModelIgnoresTheDravo2Settings) {
    Bench bench({.model = Model::Plain});
    bench.say(":CP+000100#:CQ1:TT+050#:TA2:G1");
    EXPECT_EQ(bench.controller.slot(1), 0);
    EXPECT_EQ(bench.controller.compTemperatureStep(), 15);
    EXPECT_EQ(bench.controller.compMode(), 0);
    EXPECT_FALSE(bench.controller.moving());
}

TEST(ControllerProtocol, ReportsTheProbeTemperatureInTenths) {
    struct Case {
        bool probe;
        double celsius;
        const char* reply;
    };
    for (const Case& c : {Case{true, 21.5, "0215"}, Case{true, -1.5, "-015"}, Case{true, 0.0, "0000"},
                          Case{true, 123.4, "1234"}, Case{false, 20.0, "-888"}}) {
        Bench bench;
        bench.controller.setProbe(c.probe);
        bench.controller.setTemperature(c.celsius);
        EXPECT_EQ(bench.say(":RT"), c.reply) << c.celsius;
    }
}

TEST(ControllerProtocol, LastCompensationTemperatureIsTakenWhenTheModeIsSet) {
    Bench bench({.temperatureC = 23.5});
    bench.controller.setTemperature(12.3);
    EXPECT_EQ(bench.say(":RI"), "0235");
    bench.say(":TA2");
    bench.controller.setTemperature(5);
    EXPECT_EQ(bench.say(":RI"), "0123");
}

struct Framing {
    const char* written;
    const char* reply;
    QStringList transcript;
};

TEST(ControllerProtocol, FramesCommandsWithoutTerminators) {
    const Framing cases[] = {
        {":CC1:RP", "+000000", {":CC1", ":RP"}},
        {":CC1#", "", {":CC1#"}},
        {":TA0#", "", {":TA0#"}},
        {"###", "", {"###"}},
        {"#\x06", "S", {"#", "\x06"}},
        {"\x06S", "S0", {"\x06", "S"}},
        {":R:RP", "+000000", {":RP"}},
        {":CO05:RT", "0200", {":RT"}},
        {":RQ#S", "0", {"#", "S"}},
        {":XY:RP", "+000000", {":RP"}},
        {"xyz\r\n", "", {}},
        {":F10020#:RP", "+000000", {":F10020#", ":RP"}},
        {":RB:RE:RH:RG", "010000100", {":RB", ":RE", ":RH", ":RG"}},
    };
    for (const Framing& c : cases) {
        Bench bench;
        EXPECT_EQ(bench.say(c.written), c.reply) << c.written;
        EXPECT_EQ(bench.controller.transcript(), c.transcript) << c.written;
    }
}

TEST(ControllerProtocol, TranscriptKeepsSeparateWritesApart) {
    Bench bench;
    for (const char* write : {"#", "\x06", ":CC1", "#", ":RP", "###"}) bench.say(write);
    EXPECT_EQ(bench.controller.transcript(), (QStringList{"#", "\x06", ":CC1", "#", ":RP", "###"}));
    bench.controller.clearTranscript();
    EXPECT_TRUE(bench.controller.transcript().isEmpty());
}

TEST(ControllerProtocol, CommandSplitAcrossWritesIsStillOneCommand) {
    Bench bench;
    bench.controller.input(":CP+00");
    bench.controller.input("0077#:R");
    EXPECT_EQ(bench.say("P"), "+000077");
    EXPECT_EQ(bench.controller.transcript(), (QStringList{":CP+000077#", ":RP"}));
}

TEST(ControllerProtocol, FaultsChangeEveryReply) {
    struct Case {
        const char* name;
        std::function<void(Controller&)> fault;
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {"muted", [](Controller& c) { c.setMuted(true); }, ":RP", ""},
        {"muted ack", [](Controller& c) { c.setMuted(true); }, "\x06", ""},
        {"garbage", [](Controller& c) { c.setGarbage(true); }, ":RP", "???????"},
        {"garbage ack", [](Controller& c) { c.setGarbage(true); }, "\x06", "?"},
        {"short", [](Controller& c) { c.setShort(true); }, ":RP", "+00000"},
        {"short status", [](Controller& c) { c.setShort(true); }, "S", ""},
        {"garbage and short",
         [](Controller& c) {
             c.setGarbage(true);
             c.setShort(true);
         },
         ":RT", "???"},
        {"probe lost", [](Controller& c) { c.setProbe(false); }, ":RT", "-888"},
        {"position set", [](Controller& c) { c.setPosition(-5); }, ":RP", "-000005"},
        {"unmuted",
         [](Controller& c) {
             c.setMuted(true);
             c.setMuted(false);
         },
         ":RP", "+000000"},
    };
    for (const Case& c : cases) {
        Bench bench;
        c.fault(bench.controller);
        EXPECT_EQ(bench.say(c.command), c.reply) << c.name;
    }
}

}  // namespace
