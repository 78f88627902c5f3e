// SPDX-License-Identifier: GPL-3.0-or-later
// What an INDI client finds: the standard focuser properties, the link
// through CONNECTION, message boxes as messages, and a stream it may cut
// anywhere or get wrong.

#include "indi/IndiHarness.h"

#include "core/SettingsKeys.h"
#include "indi/Wire.h"

#include <libindi/indiapi.h>

using namespace indi::property;

namespace {

QStringList names(const std::vector<SentElement>& sent, const QString& tagStart = "def") {
    QStringList result;
    for (const SentElement& e : sent)
        if (e.tag.startsWith(tagStart)) result << e.name();
    return result;
}

const SentElement* find(const std::vector<SentElement>& sent, const QString& property) {
    for (const SentElement& e : sent)
        if (e.name() == property) return &e;
    return nullptr;
}

class IndiProperties : public ::testing::Test, public IndiHarness {};

class IndiRelativeFocuser : public ::testing::Test, public IndiHarness {
protected:
    IndiRelativeFocuser() : IndiHarness(false) {}
};

}  // namespace

// As libindi's focusers do: the connection, the driver's description and
// the Connection and Options tabs always, the focuser's own properties
// from CONNECT to DISCONNECT.
TEST_F(IndiProperties, TheFocuserPropertiesAreDefinedWhileConnected) {
    getProperties();
    std::vector<SentElement> sent = take();
    const QStringList always{kConnection, kDriverInfo, kDevicePort, kSystemPorts, kPortScan,
                             kBaudRate,   kDebug,      kConfig,     kMode};
    EXPECT_EQ(names(sent), always);
    for (const QString& name : {kDevicePort, kSystemPorts, kPortScan, kBaudRate})
        EXPECT_EQ(find(sent, name)->attributes.value("group"), kConnectionGroup) << qPrintable(name);
    for (const QString& name : {kDebug, kConfig, kMode})
        EXPECT_EQ(find(sent, name)->attributes.value("group"), kOptionsGroup) << qPrintable(name);
    EXPECT_EQ(find(sent, kBaudRate)->members.value("9600"), "On");
    const SentElement& info = *find(sent, kDriverInfo);
    EXPECT_EQ(info.members.value("DRIVER_NAME"), "VARNO DRAVO");
    EXPECT_EQ(info.members.value("DRIVER_EXEC"), "indi_varno_dravo");
    EXPECT_TRUE(info.members.value("DRIVER_INTERFACE").toInt() & kFocuserInterface);
    EXPECT_EQ(find(sent, kConnection)->members.value(kDisconnect), "On");

    connect();
    getProperties();
    sent = take();
    const QStringList focuser{
        kAbsolutePosition, kRelativePosition, kMotion,         kMax,           kSync,     kAbort,       kTemperature,
        kTempComp,         kReverse,          kBacklashToggle, kBacklashSteps, kStepSize, kMaxIncrement};
    EXPECT_EQ(names(sent), always + focuser);
    EXPECT_EQ(find(sent, kMax)->members.value(kMaxElement), "36000");
    EXPECT_EQ(find(sent, kAbsolutePosition)->attributes.value("perm"), "rw");
    EXPECT_EQ(find(sent, kAbsolutePosition)->attributes.value("group"), kMainGroup);
    EXPECT_EQ(find(sent, kTempComp)->attributes.value("group"), kCompensationGroup);
    EXPECT_EQ(find(sent, kMaxIncrement)->attributes.value("group"), kStepsGroup);

    newSwitch(kConnection, kDisconnect);
    QStringList deleted;
    for (const SentElement& e : take())
        if (e.tag == "delProperty") deleted << e.name();
    EXPECT_EQ(deleted, focuser);
}

// A property goes out when what the clients have of it changed, and only
// then: a connected focuser at rest sends nothing, four publishing ticks a
// second and a reading a second notwithstanding.
TEST_F(IndiProperties, AFocuserAtRestSendsOnlyWhatChanged) {
    connect();
    untilStill();
    take();
    run(10'000);
    EXPECT_EQ(names(take(), ""), QStringList());

    d.controller.setTemperature(30);
    run(10'000);
    const std::vector<SentElement> sent = take();
    ASSERT_FALSE(sent.empty());
    for (const SentElement& e : sent) EXPECT_EQ(e.name(), kTemperature) << qPrintable(e.tag);
    EXPECT_DOUBLE_EQ(sent.back().members.value(kTemperatureElement).toDouble(), 30);
    run(10'000);
    EXPECT_EQ(names(take(), ""), QStringList());
}

// The Reverse setting, as the setup dialog sets it: stored, and the next
// move goes the other way on the wire.
TEST_F(IndiProperties, ReverseMotionIsTheReverseSetting) {
    connect();
    getProperties();
    EXPECT_EQ(find(take(), kReverse)->members.value(kReverseOff), "On");
    newSwitch(kReverse, kReverseOn);
    const std::vector<SentElement> sent = about(take(), kReverse);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].state(), "Ok");
    EXPECT_EQ(sent[0].members.value(kReverseOn), "On");
    EXPECT_TRUE(d.s.g_bReverse);
    EXPECT_EQ(d.profile.readValue(kDriverId, "Reverse"), "True");

    d.takeTranscript();
    newNumber(kAbsolutePosition, kAbsoluteElement, "500");
    untilStill();
    EXPECT_EQ(TestDriver::moveCommands(d.takeTranscript()), QStringList{":F00500#"});
}

TEST_F(IndiProperties, OurProtocolVersionIsLibindisAndTheFocuserBitIsItsValue) {
    EXPECT_EQ(QString(indi::wire::kProtocolVersion).toDouble(), INDIV);
    EXPECT_EQ(kFocuserInterface, 8);  // INDI::BaseDevice::FOCUSER_INTERFACE in libindi 1.9
}

TEST_F(IndiProperties, GetPropertiesForOneNameOrAnotherDevice) {
    connect();
    send("<getProperties version='1.7' device='VARNO DRAVO' name='FOCUS_MAX'/>");
    EXPECT_EQ(names(take()), QStringList{kMax});
    send("<getProperties version='1.7' device='Another Focuser'/>");
    EXPECT_TRUE(take().empty());
}

TEST_F(IndiRelativeFocuser, HasNoAbsolutePosition) {
    connect();
    getProperties();
    const QStringList defined = names(take());
    EXPECT_FALSE(defined.contains(kAbsolutePosition));
    EXPECT_FALSE(defined.contains(kSync));
    EXPECT_TRUE(defined.contains(kRelativePosition));
}

TEST_F(IndiProperties, ConnectIsBusyThenOkAndLinksTheDriver) {
    getProperties();
    take();
    newSwitch(kConnection, kConnect);
    run(1000);
    const std::vector<SentElement> connection = about(take(), kConnection);
    ASSERT_FALSE(connection.empty());
    EXPECT_EQ(states(connection), QStringList({"Busy", "Ok"}));
    EXPECT_EQ(connection.back().members.value(kConnect), "On");
    EXPECT_TRUE(d.s.g_bLinked);
    EXPECT_TRUE(d.ctx.serial.connected());

    newSwitch(kConnection, kDisconnect);
    const std::vector<SentElement> after = about(take(), kConnection);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].state(), "Idle");
    EXPECT_EQ(after[0].members.value(kDisconnect), "On");
    EXPECT_FALSE(d.s.g_bLinked);
}

TEST_F(IndiProperties, AControllerThatDoesNotAnswerLeavesConnectionInAlertWithTheMessage) {
    getProperties();
    d.controller.setMuted(true);
    newSwitch(kConnection, kConnect);
    run(1000);
    const std::vector<SentElement> sent = take();
    const std::vector<SentElement> connection = about(sent, kConnection);
    ASSERT_FALSE(connection.empty());
    EXPECT_EQ(connection.back().state(), "Alert");
    EXPECT_FALSE(connection.back().message().isEmpty());
    EXPECT_EQ(connection.back().members.value(kDisconnect), "On");
}

// With the prefix KStars goes by; the start-up trail stays on standard error.
TEST_F(IndiProperties, MessageBoxesReachTheClientsAsMessagesOfTheirSeverity) {
    d.ctx.message("VARNO DRAVO entered Main", MessageKind::Trail);
    d.ctx.message("Device Temp Comp set to Auto");
    d.ctx.message("VARNO DRAVO did not respond to read temp1 command", MessageKind::Warning);
    d.ctx.message("VARNO DRAVO did not respond Disconnecting", MessageKind::Error);
    const std::vector<SentElement> sent = take();
    QStringList texts;
    for (const SentElement& e : sent) {
        EXPECT_EQ(e.tag, "message");
        EXPECT_EQ(e.attributes.value("device"), "VARNO DRAVO");
        EXPECT_FALSE(e.attributes.value("timestamp").isEmpty());
        texts << e.message();
    }
    EXPECT_EQ(texts, QStringList({"[INFO] Device Temp Comp set to Auto",
                                  "[WARNING] VARNO DRAVO did not respond to read temp1 command",
                                  "[ERROR] VARNO DRAVO did not respond Disconnecting"}));
}

TEST_F(IndiProperties, ARequestCutIntoSingleBytesIsTakenWhole) {
    const QByteArray request = "<getProperties version='1.7'/>\n<getProperties version='1.7' name='CONNECTION'/>";
    for (const char c : request) device->receive(QByteArray(1, c));
    EXPECT_EQ(names(take()).count(kConnection), 2);
}

TEST_F(IndiProperties, InputThatIsNotXmlIsReportedAndTheNextRequestIsServed) {
    struct Case {
        const char* what;
        QByteArray input;
    };
    const Case cases[] = {
        {"a stray end tag", "</nothing>"},
        {"a broken attribute", "<getProperties version=1.7/>"},
        {"an element beyond the size limit",
         "<newTextVector device='VARNO DRAVO' name='X'>" + QByteArray(100'000, 'a')},
    };
    for (const Case& c : cases) {
        device->receive(c.input);
        const std::vector<SentElement> sent = take();
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0].tag, "message") << c.what;
        send("<getProperties version='1.7' name='CONNECTION'/>");
        EXPECT_EQ(names(take()), QStringList{kConnection}) << c.what;
    }
}

// Requests before and after input that is not XML, in the same read, are
// answered; so is one after a comment, a CDATA section or a processing
// instruction that never ends, once it has been given up at a few KiB,
// and one that came in the same read as its opener.
TEST_F(IndiProperties, RequestsAroundBadInputAreServed) {
    const QByteArray ask = "<getProperties version='1.7' name='CONNECTION'/>";
    const QByteArray past = QByteArray(indi::WireReader::kMaxOpenBytes, 'c');
    struct Case {
        const char* what;
        QByteArray input;
        int messages;
    } const cases[] = {
        {"a broken attribute between two requests", ask + "<getProperties version=1.7/>" + ask, 1},
        {"a stray end tag before a request", "</nothing>" + ask, 1},
        {"an unterminated comment", "<!-- " + QByteArray(70'000, 'c'), 1},
        {"an unterminated CDATA section", "<![CDATA[" + QByteArray(70'000, 'c'), 1},
        {"an unterminated processing instruction", "<?x " + QByteArray(70'000, 'c'), 1},
        {"a request after an unterminated comment", "<!-- " + ask + past, 1},
        {"a request after an unterminated CDATA section", "<![CDATA[" + ask + past, 1},
        {"a request after an unterminated processing instruction", "<?x " + ask + past, 1},
        {"complete comments between requests", QByteArray("<!-- note -->").repeated(1000) + ask, 0},
        {"blank lines between requests", QByteArray(10'000, '\n') + ask, 0},
    };
    for (const Case& c : cases) {
        for (qsizetype at = 0; at < c.input.size(); at += 4096) device->receive(c.input.mid(at, 4096));
        send(ask);
        const std::vector<SentElement> sent = take();
        int messages = 0;
        QStringList answered;
        for (const SentElement& e : sent) {
            if (e.tag == "message")
                ++messages;
            else
                answered << e.attributes.value("name");
        }
        EXPECT_EQ(messages, c.messages) << c.what;
        EXPECT_EQ(answered.count(kConnection), c.input.count(ask) + 1) << c.what;
    }
}

// After input given up, the next request is found even when its '<' ends one read.
TEST_F(IndiProperties, TheRequestAfterInputGivenUpIsTakenAcrossReads) {
    device->receive("<!-- " + QByteArray(indi::WireReader::kMaxOpenBytes, 'c'));
    device->receive("the rest of it --> <");
    device->receive("getProperties version='1.7' name='CONNECTION'/>");
    const std::vector<SentElement> sent = take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message(), "[ERROR] INDI input open for more than 4096 bytes, dropped");
    EXPECT_EQ(sent[1].name(), kConnection);
}

// A long stream of requests is no element too long: only what stays open counts.
TEST_F(IndiProperties, ManyRequestsInOneReadAreAllServed) {
    QByteArray many;
    for (int i = 0; i < 2000; ++i) many += "<getProperties version='1.7' name='CONNECTION'/>";
    device->receive(many + "<getProperties version='1.7' ");
    device->receive("name='CONNECTION'/>");
    EXPECT_EQ(names(take()).count(kConnection), 2001);
}

TEST_F(IndiProperties, UnknownPropertiesAndDevicesChangeNothing) {
    getProperties();
    take();
    newSwitch("NO_SUCH_SWITCH", "X");
    newNumber("FOCUS_MAX", kMaxElement, "5");
    send(
        "<newSwitchVector device='Another Focuser' name='CONNECTION'><oneSwitch name='CONNECT'>On</oneSwitch>"
        "</newSwitchVector>");
    const std::vector<SentElement> sent = take();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].tag, "message");
    EXPECT_EQ(sent[1].tag, "message");
    EXPECT_FALSE(d.s.g_bLinked);
}

TEST_F(IndiProperties, TheIndiClientLeavingEndsAClientStartedDriverOnlyAsItsLastClient) {
    auto alpacaClient = std::make_unique<Focuser>(d.ctx);
    device.reset();
    EXPECT_FALSE(d.windows.handBox->unloadedAlready());
    alpacaClient.reset();
    EXPECT_TRUE(d.windows.handBox->unloadedAlready());
}
