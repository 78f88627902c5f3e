// SPDX-License-Identifier: GPL-3.0-or-later
// The Connection and Options tabs and the settings behind them, as a KStars
// user changes them without leaving the INDI panel: the port, the
// focuser's type, the maximum position, debug messages and the settings file.

#include "indi/IndiHarness.h"

#include "core/SettingsKeys.h"
#include "platform/PseudoTerminal.h"

#include <QTemporaryDir>

using namespace indi::property;

namespace {

class IndiOptions : public ::testing::Test, public IndiHarness {
protected:
    explicit IndiOptions(bool absolute = true) : IndiHarness(absolute) {}
    // What the last set or definition of a property said.
    static SentElement last(const std::vector<SentElement>& sent, const QString& property) {
        const std::vector<SentElement> picked = about(sent, property);
        return picked.empty() ? SentElement{} : picked.back();
    }
    static bool deleted(const std::vector<SentElement>& sent, const QString& property) {
        for (const SentElement& e : about(sent, property))
            if (e.tag == "delProperty") return true;
        return false;
    }
    QString stored(const QString& key, const QString& subkey = {}) {
        return d.profile.readValue(kDriverId, key, subkey);
    }
    void settle() { run(2 * indi::FocuserDevice::kPublishIntervalMs); }
};

// A new settings file describes a relative focuser.
class IndiNewFocuser : public IndiOptions {
protected:
    IndiNewFocuser() : IndiOptions(false) {}
};

}  // namespace

TEST_F(IndiOptions, ThePortIsTheDeviceOfTheComPortAndAPathTypedOrPickedIsStoredForIt) {
    PseudoTerminal adapter;
    PseudoTerminal other;
    ASSERT_TRUE(adapter.ok() && other.ok());
    const QString typed = adapter.slavePath();
    const QString picked = other.slavePath();
    d.simPort.device = "/dev/ttyUSB1";
    d.simPort.devices = {typed, picked};
    newSwitch(kPortScan, kPortScanElement);
    getProperties();
    std::vector<SentElement> sent = take();
    EXPECT_EQ(last(sent, kDevicePort).members.value(kDevicePortElement), "/dev/ttyUSB1");
    const SentElement ports = last(sent, kSystemPorts);
    EXPECT_EQ(ports.members.keys().size(), 3) << "the system's two and the one in use";
    EXPECT_EQ(ports.members.value("/dev/ttyUSB1"), "On");

    send("<newTextVector device='VARNO DRAVO' name='DEVICE_PORT'><oneText name='PORT'> " + typed +
         " </oneText></newTextVector>");
    EXPECT_EQ(stored("COM2", "Ports"), typed);
    sent = take();
    EXPECT_EQ(last(sent, kDevicePort).state(), "Ok");

    newSwitch(kSystemPorts, picked);
    EXPECT_EQ(stored("COM2", "Ports"), picked);
    // This run's port does not follow the map: the client is told so.
    sent = take();
    EXPECT_EQ(last(sent, kSystemPorts).state(), "Ok");
    QStringList messages;
    for (const SentElement& e : sent)
        if (e.tag == "message") messages << e.message();
    EXPECT_TRUE(messages.contains("[WARNING] COM2 is " + picked + " from now on, but this run opens /dev/ttyUSB1"))
        << qPrintable(messages.join('\n'));
}

// Only a serial line is taken: nothing is ever written to a terminal a
// person or the system is at, or to what is no terminal (the kinds of
// device are told in SerialLineTest).
TEST_F(IndiOptions, APortThatIsNoSerialLineIsRefusedWithItsReason) {
    QTemporaryDir dir;
    d.profile.preset("COM2", "/dev/ttyS3", "Ports");
    getProperties();
    const struct {
        QString path;
        QString why;
    } cases[] = {
        {"ttyUSB0", "[ERROR] Port: \"ttyUSB0\" is not a device path"},
        {"/dev/tty", "[ERROR] Port: \"/dev/tty\" is the controlling terminal, not a serial line"},
        {"/dev/ptmx", "[ERROR] Port: \"/dev/ptmx\" is the pseudo-terminal multiplexer, not a serial line"},
        {"/dev/null", "[ERROR] Port: \"/dev/null\" is not a serial line"},
        {dir.filePath("ttyUnplugged"), "[ERROR] Port: \"" + dir.filePath("ttyUnplugged") + "\" is not there"},
    };
    for (const auto& c : cases) {
        take();
        send("<newTextVector device='VARNO DRAVO' name='DEVICE_PORT'><oneText name='PORT'>" + c.path +
             "</oneText></newTextVector>");
        const SentElement answer = last(take(), kDevicePort);
        EXPECT_EQ(answer.state(), "Alert") << qPrintable(c.path);
        EXPECT_EQ(answer.message(), c.why);
        EXPECT_EQ(stored("COM2", "Ports"), "/dev/ttyS3") << qPrintable(c.path);
    }
}

TEST_F(IndiOptions, AFailedConnectionNamesTheDeviceAndWhatItSaid) {
    d.simPort.device = "/dev/ttyUSB1";
    getProperties();
    d.controller.setMuted(true);
    newSwitch(kConnection, kConnect);
    run(10'000);
    const SentElement connection = last(take(), kConnection);
    EXPECT_EQ(connection.state(), "Alert");
    EXPECT_TRUE(connection.message().startsWith("[ERROR] ")) << qPrintable(connection.message());
    EXPECT_TRUE(connection.message().contains("/dev/ttyUSB1")) << qPrintable(connection.message());
}

TEST_F(IndiNewFocuser, TheFocuserTypeSwitchesToAbsoluteAndBack) {
    connect();
    getProperties();
    std::vector<SentElement> sent = take();
    EXPECT_EQ(last(sent, kMode).members.value(kModeRelative), "On");
    EXPECT_TRUE(about(sent, kAbsolutePosition).empty());

    newSwitch(kMode, kModeAbsolute);
    settle();
    sent = take();
    EXPECT_EQ(last(sent, kMode).state(), "Ok");
    EXPECT_EQ(last(sent, kMode).members.value(kModeAbsolute), "On");
    EXPECT_EQ(last(sent, kAbsolutePosition).tag, "defNumberVector");
    EXPECT_EQ(last(sent, kSync).tag, "defNumberVector");
    EXPECT_TRUE(d.s.g_bAbsolute);
    EXPECT_EQ(stored("Absolute"), "True");

    newNumber(kAbsolutePosition, kAbsoluteElement, "2500");
    untilStill();
    EXPECT_EQ(last(take(), kAbsolutePosition).state(), "Ok");
    EXPECT_EQ(d.controller.position(), 2500);

    newSwitch(kMode, kModeRelative);
    settle();
    sent = take();
    EXPECT_TRUE(deleted(sent, kAbsolutePosition));
    EXPECT_TRUE(deleted(sent, kSync));
    EXPECT_EQ(stored("Absolute"), "False");
}

TEST_F(IndiOptions, TheMaximumPositionTakesTheSetupDialogsRules) {
    connect();
    newNumber(kMax, kMaxElement, "30000");
    settle();
    std::vector<SentElement> sent = take();
    EXPECT_EQ(last(sent, kMax).state(), "Ok");
    EXPECT_EQ(last(sent, kMax).members.value(kMaxElement), "30000");
    EXPECT_EQ(d.s.g_lMaxStep, 30000);
    EXPECT_EQ(stored("MaxStep"), "30000");
    newNumber(kAbsolutePosition, kAbsoluteElement, "30001");
    EXPECT_EQ(last(take(), kAbsolutePosition).state(), "Alert") << "the travel is the new maximum";

    newNumber(kMax, kMaxElement, "0");
    sent = take();
    EXPECT_EQ(last(sent, kMax).state(), "Alert");
    EXPECT_EQ(last(sent, kMax).message(), "[ERROR] invalid input in Maximum Position, must be > 0");
    EXPECT_EQ(stored("MaxStep"), "30000");

    newNumber(kAbsolutePosition, kAbsoluteElement, "20000");
    SentElement duringTheMove;
    Interruption change(d.runtime, 1000, [&] {
        take();
        newNumber(kMax, kMaxElement, "25000");
        duringTheMove = last(take(), kMax);
    });
    untilStill();
    EXPECT_EQ(duringTheMove.message(), "[ERROR] Max. Position: the focuser is moving");
    EXPECT_EQ(d.controller.position(), 20000) << "nothing cut the move short";
}

TEST_F(IndiOptions, DebugSendsTheTrailAndTracesUntilSwitchedOff) {
    connect();
    d.ctx.message("VARNO DRAVO entered Main", MessageKind::Trail);
    EXPECT_TRUE(take().empty());

    newSwitch(kDebug, kDebugOn);
    EXPECT_EQ(last(take(), kDebug).members.value(kDebugOn), "On");
    d.ctx.message("VARNO DRAVO entered Main", MessageKind::Trail);
    newNumber(kAbsolutePosition, kAbsoluteElement, "100");
    untilStill();
    QStringList debug;
    for (const SentElement& e : take())
        if (e.tag == "message" && e.message().startsWith("[DEBUG] ")) debug << e.message();
    ASSERT_FALSE(debug.isEmpty());
    EXPECT_EQ(debug.front(), "[DEBUG] VARNO DRAVO entered Main");
    EXPECT_TRUE(debug.contains("[DEBUG] Move: 100")) << qPrintable(debug.join('\n'));

    newSwitch(kDebug, kDebugOff);
    take();
    newNumber(kAbsolutePosition, kAbsoluteElement, "200");
    untilStill();
    for (const SentElement& e : take()) EXPECT_FALSE(e.message().startsWith("[DEBUG] ")) << qPrintable(e.message());
}

TEST_F(IndiOptions, SaveWritesTheFileAndSaysWhenItCannot) {
    connect();
    newSwitch(kConfig, kConfigSave);
    std::vector<SentElement> sent = take();
    EXPECT_EQ(last(sent, kConfig).state(), "Ok");
    EXPECT_EQ(last(sent, kConfig).members.value(kConfigSave), "Off");
    d.profile.failWrites = true;
    newSwitch(kConfig, kConfigSave);
    sent = take();
    EXPECT_EQ(last(sent, kConfig).state(), "Alert");
    EXPECT_TRUE(last(sent, kConfig).message().contains("No space left on device"));
}

// An edit made to the file while the driver runs is taken; the position
// stays the controller's count.
TEST_F(IndiOptions, LoadTakesTheFileAsItNowStands) {
    connect();
    newNumber(kAbsolutePosition, kAbsoluteElement, "500");
    untilStill();
    d.profile.preset("MaxStep", "12000");
    d.profile.preset("Reverse", "True");
    d.profile.preset("Position", "7");
    newSwitch(kConfig, kConfigLoad);
    settle();
    const std::vector<SentElement> sent = take();
    EXPECT_EQ(last(sent, kConfig).state(), "Ok");
    EXPECT_EQ(d.s.g_lMaxStep, 12000);
    EXPECT_TRUE(d.s.g_bReverse);
    EXPECT_EQ(d.s.g_lPosition, 500);
    EXPECT_EQ(last(sent, kMax).members.value(kMaxElement), "12000");
    EXPECT_EQ(last(sent, kReverse).members.value(kReverseOn), "On");
}

// What INDI sets goes back to the first-time defaults, the file as it was
// kept first; the port map and the descriptions stay.
TEST_F(IndiOptions, DefaultRestoresWhatIndiSetsAndKeepsTheFileAsItWas) {
    d.profile.preset("COM2", "/dev/ttyS3", "Ports");
    d.profile.preset("DescriptionPosition0", "Moon");
    connect();
    newSwitch(kReverse, kReverseOn);
    newNumber(kMax, kMaxElement, "20000");
    take();
    newSwitch(kConfig, kConfigDefault);
    settle();
    const std::vector<SentElement> sent = take();
    EXPECT_EQ(last(sent, kConfig).state(), "Ok");
    ASSERT_EQ(d.profile.copies().size(), 1u);
    EXPECT_EQ(d.profile.copies()[0].value("MaxStep"), "20000");
    EXPECT_EQ(d.profile.copies()[0].value("Reverse"), "True");
    EXPECT_FALSE(d.s.g_bAbsolute);
    EXPECT_FALSE(d.s.g_bReverse);
    EXPECT_EQ(d.s.g_lMaxStep, 36000);
    EXPECT_EQ(stored("Absolute"), "False");
    EXPECT_EQ(stored("MaxStep"), "36000");
    EXPECT_EQ(stored("COM2", "Ports"), "/dev/ttyS3");
    EXPECT_EQ(stored("DescriptionPosition0"), "Moon");
    EXPECT_TRUE(deleted(sent, kAbsolutePosition));
    EXPECT_EQ(last(sent, kMode).members.value(kModeRelative), "On");
}

// A type change while connected, from whichever request, deletes the
// focuser's properties and defines them again for the new type, as a
// disconnect and a new connect would; the connection itself stays.
TEST(IndiTypeChange, DeletesTheFocusersPropertiesAndDefinesThemAgainForTheNewType) {
    struct Case {
        const char* what;
        std::function<void(IndiHarness&)> change;
    };
    const Case cases[] = {
        {"Focuser Type", [](IndiHarness& t) { t.newSwitch(kMode, kModeRelative); }},
        {"Default", [](IndiHarness& t) { t.newSwitch(kConfig, kConfigDefault); }},
        {"Load",
         [](IndiHarness& t) {
             t.d.profile.preset("Absolute", "False");
             t.newSwitch(kConfig, kConfigLoad);
         }},
    };
    for (const Case& c : cases) {
        IndiHarness t(true);
        t.connect();
        t.getProperties();
        t.take();
        c.change(t);
        t.run(2 * indi::FocuserDevice::kPublishIntervalMs);
        const std::vector<SentElement> sent = t.take();
        const auto tags = [&](const QString& property) {
            QStringList list;
            for (const SentElement& e : IndiHarness::about(sent, property)) list << e.tag;
            return list.join(' ');
        };
        for (const QString& property : {kRelativePosition, kMotion, kAbort, kMaxIncrement})
            EXPECT_TRUE(tags(property).contains("delProperty def")) << c.what << ": " << qPrintable(tags(property));
        EXPECT_EQ(tags(kAbsolutePosition), "delProperty") << c.what;
        EXPECT_FALSE(tags(kConnection).contains("delProperty")) << c.what;
    }
}
