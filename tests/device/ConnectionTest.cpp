// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Connection.h"
#include "core/SettingsKeys.h"
#include "handbox/HandBox.h"
#include "setup/SetupDialog.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

namespace {

// A started driver whose settings store is already current.
class Connection : public ::testing::Test {
protected:
    explicit Connection(sim::Options options = {}) : d(options) {
        d.profile.preset("RegVer", "6.0.0");
        d.start();
        d.runtime.clearMessages();
        d.takeTranscript();
    }
    frmHandBoxT& hb() { return *d.windows.handBox; }
    void expectDisconnected() {
        EXPECT_FALSE(d.port.connected());
        EXPECT_EQ(hb().ManualConnect.value(), 0);
        EXPECT_TRUE(hb().ManualConnect.enabled());
    }
    TestDriver d;
};

TEST_F(Connection, Dravo2IsConfiguredAndItsValuesShown) {
    d.controller.setPosition(1234);
    hb().timer.setEnabled(false);
    d.connect();
    EXPECT_TRUE(d.runtime.messages().isEmpty()) << d.runtime.messages().join('|').toStdString();
    EXPECT_EQ(d.takeTranscript(),
              (QStringList{"#",   "\x06",    ":CS010#", ":RQ0",    ":RQ1",    ":RQ2",  ":RQ3", ":RQ4",
                           ":RA", ":RB",     ":RE",     ":RG",     ":RH",     ":RI",   ":RT",  ":RT",
                           ":RT", ":CO050#", ":CW0#",   ":CF010#", ":CS010#", ":CC1#", ":RP",  ":CP+001234#"}));
    EXPECT_TRUE(d.port.connected());
    EXPECT_EQ(d.simPort.speed(), 9600);
    EXPECT_EQ(d.simPort.portNumber(), 2);
    EXPECT_EQ(hb().ManualConnect.value(), 1);
    EXPECT_FALSE(hb().ManualConnect.enabled());
    EXPECT_TRUE(hb().cmdIn.enabled());
    EXPECT_TRUE(hb().cmdPositions.enabled());
    EXPECT_EQ(hb().cmdPositions.caption(), "Position->");
    EXPECT_EQ(hb().Position0.text(), "+000000");
    EXPECT_TRUE(hb().SavePosition0.enabled());
    EXPECT_TRUE(hb().CompOff.checked());
    EXPECT_EQ(hb().Comp_Temp_Value.backColor(), ui::kWhite);
    EXPECT_EQ(d.s.g_lPosition, 1234);
    EXPECT_EQ(d.profile.readValue(kDriverId, "Position"), "1234");
    EXPECT_TRUE(d.s.g_bCanTemp);
    EXPECT_TRUE(d.s.g_bTempComp);
    EXPECT_DOUBLE_EQ(d.s.g_dTemperature, 20.0);
    EXPECT_TRUE(hb().TempCompCB.checked());
    EXPECT_TRUE(d.windows.setupDialog().form().chkCanTemp.checked());
    EXPECT_FALSE(d.windows.setupDialog().form().chkCanTemp.enabled());
    EXPECT_EQ(d.s.g_lStepTimeLast, 50);
    EXPECT_TRUE(d.s.g_bCoilsOffLast);
}

// Clients are answered while each reply is awaited, but no poll tick runs
// between the reads: it would push motor settings to a controller that is
// not configured yet.
TEST_F(Connection, PollTicksWaitUntilTheStoredValuesAreRead) {
    hb().timer.setEnabled(true);
    int served = 0;
    for (int i = 0; i < 12; ++i) d.runtime.clientInput.push_back([&] { ++served; });
    d.connect();
    EXPECT_EQ(served, 12);
    EXPECT_EQ(d.takeTranscript().mid(0, 14), (QStringList{"#", "\x06", ":CS010#", ":RQ0", ":RQ1", ":RQ2", ":RQ3",
                                                          ":RQ4", ":RA", ":RB", ":RE", ":RG", ":RH", ":RI"}));
}

TEST_F(Connection, EmptyPortIsStoredAsTwo) {
    d.profile.preset("COM PortF", "");
    d.connect();
    EXPECT_EQ(d.profile.readValue(kDriverId, "COM PortF"), "2");
    EXPECT_EQ(d.simPort.portNumber(), 2);
}

TEST_F(Connection, PortThatCannotBeOpenedOrIsNotANumberFailsClosed) {
    struct Case {
        const char* port;
        bool available;
        bool muted;
    };
    for (const Case& c : {Case{"abc", true, false}, Case{" 3", false, false}, Case{"2", true, true}}) {
        d.runtime.clearMessages();
        d.profile.preset("COM PortF", c.port);
        d.simPort.setAvailable(c.available);
        d.controller.setMuted(c.muted);
        d.connect();
        EXPECT_EQ(d.runtime.messages(),
                  QStringList{QString("Could not open VARNO DRAVO serial on Comm Port = ") + c.port});
        expectDisconnected();
    }
}

TEST_F(Connection, SomethingElseAnsweringIsNotAController) {
    d.controller.setGarbage(true);
    d.connect();
    EXPECT_EQ(d.runtime.messages(), QStringList{"VARNO DRAVO not found on Comm Port = 2"});
    expectDisconnected();
}

TEST_F(Connection, CoilSettingIsSentClosed) {
    d.s.g_bCoilsOff = false;
    d.connect();
    EXPECT_TRUE(d.takeTranscript().contains(":CC0#"));
    EXPECT_FALSE(d.s.g_bCoilsOffLast);
}

TEST_F(Connection, NegativeControllerPositionIsTaken) {
    d.controller.setPosition(-1234);
    d.connect();
    EXPECT_EQ(d.s.g_lPosition, -1234);
    EXPECT_EQ(d.profile.readValue(kDriverId, "Position"), "-1234");
    EXPECT_TRUE(d.takeTranscript().endsWith(":CP-001234#"));
}

TEST_F(Connection, LastCompensationTemperatureThatDoesNotComeShowsQuestionMarks) {
    d.port.noReplyTo = ":RI";
    d.connect();
    EXPECT_EQ(hb().Last_Comp_Temp.caption(), "????");
    EXPECT_TRUE(hb().cmdPositions.enabled());
    EXPECT_TRUE(hb().GotoPosition3.enabled());
    EXPECT_TRUE(d.port.connected());
}

TEST_F(Connection, ProbeThatDoesNotAnswerClosesThePort) {
    d.port.noReplyTo = ":RT";
    d.connect();
    EXPECT_EQ(d.runtime.messages(),
              QStringList{"VARNO DRAVO did not respond to RT command on Comm Port = 2 Disconnecting"});
    expectDisconnected();
}

TEST_F(Connection, PositionThatDoesNotComeClosesThePort) {
    d.port.noReplyTo = ":RP";
    d.connect();
    EXPECT_EQ(d.runtime.messages(),
              QStringList{"VARNO DRAVO did not respond to RP command on Comm Port = 2 Disconnecting"});
    expectDisconnected();
}

TEST_F(Connection, PollTicksNeverFallInsideAnExchange) {
    // The poll timer runs throughout; every command that expects a reply
    // must be answered before the next command goes out.
    d.s.g_iPollCount = 90;
    d.controller.setPosition(777);
    d.connect();
    const QStringList t = d.takeTranscript();
    EXPECT_GE(t.count(":RP"), 2) << "a poll tick read the position during the connection";
    EXPECT_TRUE(d.runtime.messages().isEmpty()) << d.runtime.messages().join('|').toStdString();
    EXPECT_EQ(hb().Position0.text(), "+000000");
    EXPECT_EQ(hb().Comp_Move_Value.text().size(), 3);
    EXPECT_EQ(d.s.g_lPosition, 777);
    EXPECT_TRUE(d.port.connected());
}

class PlainConnection : public Connection {
protected:
    PlainConnection() : Connection({.model = sim::Model::Plain, .probe = false}) {}
};

TEST_F(PlainConnection, ControllerWithoutStoredValuesHidesThem) {
    d.connect();
    EXPECT_TRUE(d.runtime.messages().isEmpty()) << d.runtime.messages().join('|').toStdString();
    EXPECT_TRUE(d.port.connected());
    EXPECT_FALSE(hb().cmdPositions.enabled());
    EXPECT_EQ(hb().cmdPositions.caption(), "No Dravo2 ");
    for (ui::Control* c :
         {static_cast<ui::Control*>(&hb().DescriptionPosition0), static_cast<ui::Control*>(&hb().SavePosition4),
          static_cast<ui::Control*>(&hb().Comp_Timer_Value), static_cast<ui::Control*>(&hb().Save_Temp_Comp)})
        EXPECT_FALSE(c->enabled()) << c->name().toStdString();
    const QStringList t = d.takeTranscript();
    EXPECT_EQ(t.count(":RT"), 1);  // the second reading does not ask a controller without probe
    EXPECT_TRUE(t.endsWith(":CP+000000#"));
    EXPECT_FALSE(d.s.g_bCanTemp);
    EXPECT_FALSE(d.s.g_bTempComp);
    EXPECT_FALSE(hb().TempCompCB.checked());
    EXPECT_FALSE(d.windows.setupDialog().form().chkCanTemp.checked());
    EXPECT_DOUBLE_EQ(d.s.g_dTemperature, -88.8);
}

}  // namespace
