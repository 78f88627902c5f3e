// SPDX-License-Identifier: GPL-3.0-or-later
#include "PollFixture.h"

#include "setup/SetupDialog.h"

#include <functional>

namespace {

using PollTemperature = PollFixture;

QString retryMessage(const char* exchange, int count) {
    return QString(
               "VARNO DRAVO did not respond to %1 command on Comm Port = 2 will retry 5 times, "
               "retry count = %2")
        .arg(exchange)
        .arg(count);
}

QString disconnectMessage(const char* exchange) {
    return QString("VARNO DRAVO did not respond to %1 command on Comm Port = 2 Disconnecting").arg(exchange);
}

TEST_F(PollTemperature, ReadingIsStoredInTheChosenUnit) {
    struct Case {
        bool centigrade;
        double expected;
        const char* shown;
    };
    d.controller.setTemperature(21.5);
    for (const Case& c : {Case{true, 21.5, "21.5"}, Case{false, 70.7, "70.7"}}) {
        d.s.g_bCentigrade = c.centigrade;
        slowPollTick();
        EXPECT_NEAR(d.s.g_dTemperature, c.expected, 1e-9) << c.shown;
        EXPECT_EQ(hb().TempTF.caption(), c.shown);
    }
}

TEST_F(PollTemperature, NewAverageComesEveryNReads) {
    struct Case {
        int count;
        double average;  // of the readings 10, 11, 12, ... degrees, one per read tick
    };
    constexpr double kBefore = 20.0;
    for (const Case& c : {Case{1, 10.0}, Case{10, 14.5}}) {
        d.s.g_dTempAvgCnt = c.count;
        d.s.g_lTempIndex = 1;
        d.s.g_dTemperature = kBefore;
        for (int read = 0; read < c.count; ++read) {
            EXPECT_DOUBLE_EQ(d.s.g_dTemperature, kBefore) << c.count << " read " << read;
            d.controller.setTemperature(10.0 + read);
            slowPollTick();
        }
        EXPECT_DOUBLE_EQ(d.s.g_dTemperature, c.average) << c.count;
    }
}

// The marker is never converted or averaged: in Fahrenheit it would turn
// into a temperature, and host compensation would move for it.
TEST_F(PollTemperature, ReadWhileThePortIsClosedStoresNoReading) {
    d.port.setConnected(false);
    d.s.g_bAllowTempComp = true;
    d.s.g_dTempMax = 1;
    d.s.g_dLastCompTemp = 20;
    for (const bool centigrade : {true, false}) {
        d.s.g_bCentigrade = centigrade;
        slowPollTick();
        EXPECT_EQ(d.s.g_dTemperature, -99.9);
        EXPECT_EQ(hb().TempTF.caption(), "--.-");
    }
    EXPECT_TRUE(d.takeTranscript().isEmpty());
    EXPECT_EQ(d.s.g_dLastCompTemp, 20);
}

TEST_F(PollTemperature, SensorThatGoesAwayShowsNoReadingAndTheLoopGoesOn) {
    d.controller.setProbe(false);
    slowPollTick();
    EXPECT_EQ(hb().TempTF.caption(), "--.-");
    EXPECT_EQ(d.s.g_dTemperature, -99.9);
    EXPECT_FALSE(d.s.g_bCanTemp);
    EXPECT_FALSE(d.s.g_bTempComp);
    EXPECT_FALSE(hb().TempCompCB.checked());
    ui::CheckBox& setupBox = d.windows.setupDialog().form().chkCanTemp;
    EXPECT_FALSE(setupBox.checked());
    EXPECT_FALSE(setupBox.enabled());
    EXPECT_FALSE(d.takeTranscript().contains(":RP"));

    slowPollTick();
    EXPECT_FALSE(trace().contains("Startup g_bmoving true!"));
    const QStringList t = d.takeTranscript();
    EXPECT_TRUE(t.contains(":RT"));
    EXPECT_TRUE(t.contains(":RP"));
    EXPECT_EQ(d.s.g_dTemperature, -88.8);
}

TEST_F(PollTemperature, ProbeWithoutAnswerOrSensor) {
    struct Case {
        bool portOpen;
        double expected;
    };
    for (const Case& c : {Case{true, -88.8}, Case{false, -99.9}}) {
        d.s.g_bCanTemp = false;
        d.controller.setProbe(false);
        d.port.setConnected(c.portOpen);
        slowPollTick();
        EXPECT_EQ(d.s.g_dTemperature, c.expected);
        EXPECT_FALSE(d.s.g_bCanTemp);
        EXPECT_FALSE(hb().TempCompCB.checked());
        EXPECT_EQ(hb().TempTF.caption(), "--.-");
    }
}

TEST_F(PollTemperature, ProbeThatFailsTwiceThenFindsTheSensor) {
    d.s.g_bCanTemp = d.s.g_bTempComp = false;
    d.controller.setTemperature(12.5);
    d.port.noReplyTo = ":RT";
    d.runtime.onMessage = [&](const QString&, MessageKind) {
        if (d.runtime.messages().size() == 2) d.port.noReplyTo.clear();
    };
    slowPollTick();
    EXPECT_EQ(d.runtime.messages(), (QStringList{retryMessage("read temp3", 1), retryMessage("read temp3", 2)}));
    EXPECT_EQ(d.takeTranscript().count("###"), 2);
    EXPECT_TRUE(d.s.g_bCanTemp);
    EXPECT_TRUE(d.s.g_bTempComp);
    EXPECT_TRUE(hb().TempCompCB.checked());
    ui::CheckBox& setupBox = d.windows.setupDialog().form().chkCanTemp;
    EXPECT_TRUE(setupBox.checked());
    EXPECT_FALSE(setupBox.enabled());
    EXPECT_DOUBLE_EQ(d.s.g_dTemperature, 12.5);
}

TEST_F(PollTemperature, FifthFailedProbeDropsTheLink) {
    d.s.g_bCanTemp = false;
    d.port.noReplyTo = ":RT";
    slowPollTick();
    QStringList expected;
    for (int i = 1; i <= 5; ++i) expected << retryMessage("read temp3", i);
    expected << disconnectMessage("read temp4");
    EXPECT_EQ(d.runtime.messages(), expected);
    EXPECT_EQ(d.takeTranscript().count("###"), 4);
    EXPECT_FALSE(d.port.connected());
    EXPECT_EQ(hb().ManualConnect.value(), 0);
    EXPECT_TRUE(hb().ManualConnect.enabled());
    EXPECT_FALSE(d.s.g_bCanTemp);
    EXPECT_FALSE(d.s.g_bTempComp);
    EXPECT_EQ(d.s.g_dTemperature, -99.9);
}

TEST_F(PollTemperature, FailedReadOfAKnownSensorDropsTheLink) {
    struct Case {
        const char* fault;
        std::function<void(TestDriver&)> inject;
    };
    const Case cases[] = {
        {"lost reply", [](TestDriver& t) { t.port.noReplyTo = ":RT"; }},
        {"garbage", [](TestDriver& t) { t.controller.setGarbage(true); }},
    };
    for (const Case& c : cases) {
        d.controller.setGarbage(false);
        d.port.noReplyTo.clear();
        if (!d.port.connected()) d.connect();
        d.runtime.clearMessages();
        ASSERT_TRUE(d.s.g_bCanTemp) << c.fault;
        c.inject(d);
        slowPollTick();
        EXPECT_EQ(d.runtime.messages(), (QStringList{retryMessage("read temp1", 1), disconnectMessage("read temp2")}))
            << c.fault;
        EXPECT_TRUE(d.takeTranscript().contains("###")) << c.fault;
        EXPECT_FALSE(d.port.connected()) << c.fault;
        EXPECT_EQ(hb().ManualConnect.value(), 0) << c.fault;
        EXPECT_TRUE(hb().ManualConnect.enabled()) << c.fault;
        EXPECT_FALSE(d.s.g_bCanTemp) << c.fault;
        EXPECT_FALSE(d.s.g_bmoving) << c.fault;
    }
}

// A controller with its own compensation panel also reports the
// temperature of its last correction, always in degrees Celsius.
class PollTemperatureDravo2 : public PollFixture {
protected:
    PollTemperatureDravo2() : PollFixture({.model = sim::Model::Dravo2, .temperatureC = 21.5, .speed = 10}) {}
};

TEST_F(PollTemperatureDravo2, ReadShowsTheControllersLastCompensationTemperature) {
    d.s.g_bCentigrade = false;
    slowPollTick();
    EXPECT_EQ(d.takeTranscript(), (QStringList{":RT", ":RI", ":RP"}));
    EXPECT_EQ(hb().Last_Comp_Temp.caption(), "21.5");

    d.port.noReplyTo = ":RI";
    d.controller.setTemperature(10);
    slowPollTick();
    EXPECT_EQ(hb().Last_Comp_Temp.caption(), "????");
    EXPECT_DOUBLE_EQ(d.s.g_dTemperature, 50.0);
    EXPECT_TRUE(d.runtime.messages().isEmpty());
}

}  // namespace
