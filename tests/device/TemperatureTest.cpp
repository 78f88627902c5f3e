// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Temperature.h"
#include "handbox/HandBox.h"
#include "setup/SetupDialog.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

namespace {

class Temperature : public ::testing::Test {
protected:
    Temperature() {
        d.profile.preset("RegVer", "6.0.0");
        d.start();
        d.connect();
        d.runtime.clearMessages();
        d.takeTranscript();
    }
    void read(double celsius, bool centigrade, int averaged) {
        d.controller.setTemperature(celsius);
        d.s.g_bCentigrade = centigrade;
        d.s.g_dTempAvgCnt = averaged;
        ReadTemperature(d.ctx);
    }
    TestDriver d;
};

TEST_F(Temperature, ReadingFillsTheAveragingTableInTheChosenUnit) {
    struct Case {
        double celsius;
        bool centigrade;
        double expected;
    };
    for (const Case& c : {Case{21.5, true, 21.5}, Case{21.5, false, 70.7}, Case{-1.5, true, -1.5}}) {
        d.s.g_lTempIndex = 7;
        read(c.celsius, c.centigrade, 60);
        EXPECT_NEAR(d.s.g_dTemperature, c.expected, 1e-9);
        EXPECT_NEAR(d.s.g_adTempReadings[1], c.expected, 1e-9);
        EXPECT_NEAR(d.s.g_adTempReadings[60], c.expected, 1e-9);
        EXPECT_EQ(d.s.g_dLastCompTemp, d.s.g_dTemperature);
        EXPECT_EQ(d.s.g_lTempIndex, 1);
    }
    EXPECT_EQ(d.windows.setupDialog().form().TempCurTF.text(), "-1.5");
    EXPECT_EQ(d.windows.handBox->TempTF.caption(), "-1.5");
}

TEST_F(Temperature, ReadingTakesTheSettleTime) {
    const qint64 before = d.runtime.nowMs();
    ReadTemperature(d.ctx);
    EXPECT_GE(d.runtime.nowMs() - before, 1100);
}

// Clients are answered during the settle wait; they read the temperature
// as it was until the new one is complete, never the reading's running sum.
TEST_F(Temperature, CurrentTemperatureKeepsItsValueWhileAReadingIsTaken) {
    read(20, true, 1);
    d.controller.setTemperature(12.5);
    QList<double> seen;
    for (int i = 0; i < 3; ++i) d.runtime.clientInput.push_back([&] { seen << d.s.g_dTemperature; });
    ReadTemperature(d.ctx);
    EXPECT_EQ(seen, (QList<double>{20, 20, 20}));
    EXPECT_DOUBLE_EQ(d.s.g_dTemperature, 12.5);
}

TEST_F(Temperature, NoProbeDoesNotAskTheController) {
    for (const auto& [centigrade, expected] : {std::pair{true, -88.8}, std::pair{false, -127.84}}) {
        d.s.g_bCanTemp = false;
        read(20, centigrade, 1);
        EXPECT_NEAR(d.s.g_dTemperature, expected, 1e-9);
        EXPECT_FALSE(d.takeTranscript().contains(":RT"));
        EXPECT_EQ(d.windows.handBox->TempTF.caption(), "--.-");
    }
}

TEST_F(Temperature, ClosedPortGivesNoReadingAndKeepsTheTable) {
    read(21.5, true, 10);
    d.port.setConnected(false);
    d.takeTranscript();
    const qint64 before = d.runtime.nowMs();
    read(30, false, 10);
    EXPECT_EQ(d.runtime.nowMs(), before);
    EXPECT_EQ(d.s.g_dTemperature, -99.9);
    EXPECT_EQ(d.s.g_adTempReadings[5], 21.5);
    EXPECT_TRUE(d.takeTranscript().isEmpty());
}

TEST_F(Temperature, SilentControllerIsRetriedThenDropped) {
    d.controller.setMuted(true);
    ReadTemperature(d.ctx);
    QStringList expected;
    for (int i = 1; i <= 5; ++i)
        expected << "VARNO DRAVO did not respond to read temp5 command on Comm Port = 2 will retry 5 "
                    "times, retry count = " +
                        QString::number(i);
    expected << "VARNO DRAVO did not respond to read temp6 command on Comm Port = 2 Disconnecting";
    EXPECT_EQ(d.runtime.messages(), expected);
    EXPECT_EQ(d.takeTranscript().count("###"), 4);
    EXPECT_FALSE(d.port.connected());
    EXPECT_FALSE(d.s.g_bCanTemp);
    EXPECT_EQ(d.s.g_dTemperature, -99.9);
    EXPECT_EQ(d.windows.handBox->ManualConnect.value(), 0);
    EXPECT_TRUE(d.windows.handBox->ManualConnect.enabled());
}

TEST_F(Temperature, GarbageIsAFailedReadingThatRecovers) {
    d.controller.setGarbage(true);
    d.runtime.onMessage = [&](const QString&, MessageKind) { d.controller.setGarbage(false); };
    read(12.5, true, 1);
    EXPECT_EQ(d.runtime.messages().size(), 1);
    EXPECT_DOUBLE_EQ(d.s.g_dTemperature, 12.5);
    EXPECT_TRUE(d.port.connected());
}

TEST_F(Temperature, PollTimerIsPutBackAsFound) {
    for (bool enabled : {false, true}) {
        d.windows.handBox->timer.setEnabled(enabled);
        ReadTemperature(d.ctx);
        EXPECT_EQ(d.windows.handBox->timer.enabled(), enabled);
    }
}

}  // namespace
