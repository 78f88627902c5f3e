// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PollFixture.h"

#include "core/SettingsKeys.h"
#include "setup/SetupDialog.h"

#include <functional>

namespace {

using HandBox = PollFixture;

TEST_F(HandBox, MoveButtonsTellWhichIsHeldAndWhatTheyAskFor) {
    struct Case {
        ui::Button* button;
        qint16 held;
        QList<qint16> codes;  // ButtonState on three ticks in a row
    };
    const Case cases[] = {
        {&hb().cmdIn, 1, {0, 1, 0}},
        {&hb().cmdOut, 2, {0, 2, 0}},
        {&hb().ContIN, 1, {0, 3, 3}},
        {&hb().ContOut, 1, {0, 4, 4}},
    };
    for (const Case& c : cases) {
        c.button->press();
        EXPECT_EQ(hb().BtnState1(), c.held) << c.button->name().toStdString();
        QList<qint16> codes;
        for (int i = 0; i < 3; ++i) codes << hb().ButtonState();
        EXPECT_EQ(codes, c.codes) << c.button->name().toStdString();
        c.button->release();
        EXPECT_EQ(hb().BtnState1(), 0);
        EXPECT_EQ(hb().ButtonState(), 0);
    }
}

TEST_F(HandBox, StepSizeBoxTakesOnlyWholeStepsFrom1To999) {
    const QString mustBePositive = "Manual stepsize must be >0";
    const QString mustBeBelow1000 = "Manual stepsize must be < 1000";
    const QString mustBeNumeric = "Manual stepsize must be numeric and 1000 > StepSize >0";
    struct Case {
        const char* typed;
        QString message;  // empty: accepted
        qint32 stored;
    };
    const Case cases[] = {
        {"0", mustBePositive, 30},
        {"-", mustBePositive, 30},
        {"-5", mustBePositive, 30},
        {"1000", mustBeBelow1000, 30},
        {"999.1", mustBeBelow1000, 30},
        {"x", mustBeNumeric, 30},
        {"", {}, 30},
        {"999", {}, 999},
        {"12.5", {}, 12},
        {"13.5", {}, 14},
    };
    for (const Case& c : cases) {
        hb().ManStepSize.setText("30");
        d.runtime.clearMessages();
        hb().ManStepSize.setText(c.typed);
        const QStringList expected = c.message.isEmpty() ? QStringList{} : QStringList{c.message};
        EXPECT_EQ(d.runtime.messages(), expected) << c.typed;
        EXPECT_EQ(d.s.g_lManMaxStep, c.stored) << c.typed;
        EXPECT_EQ(d.profile.readValue(kDriverId, "ManMaxStep"), QString::number(c.stored)) << c.typed;
        EXPECT_EQ(hb().ManStepSize.text(), c.message.isEmpty() ? QString(c.typed) : "30") << c.typed;
    }
}

TEST_F(HandBox, SpeedSliderWhileDisconnectedChangesNothing) {
    d.port.setConnected(false);
    const QString stored = d.profile.readValue(kDriverId, "StepTime");
    hb().SliderSpeed.setValue(100);
    EXPECT_EQ(d.s.g_lStepTime, 50);
    EXPECT_EQ(d.profile.readValue(kDriverId, "StepTime"), stored);
    EXPECT_EQ(hb().StepsSecond.text(), "0029.");
    EXPECT_TRUE(d.takeTranscript().isEmpty());
}

TEST_F(HandBox, SpeedSliderSendsTheStepTime) {
    const quint64 sentBefore = d.ctx.exchanges;
    hb().SliderSpeed.setValue(100);
    EXPECT_EQ(d.takeTranscript(), QStringList{":CO100#"});
    EXPECT_EQ(d.ctx.exchanges, sentBefore + 1) << "the send is counted as every command is";
    EXPECT_EQ(d.s.g_lStepTime, 100);
    EXPECT_EQ(d.profile.readValue(kDriverId, "StepTime"), "100");
    EXPECT_EQ(d.windows.setupDialog().form().StepTimeTF.text(), "100");
    EXPECT_EQ(hb().StepsSecond.text(), "0015.");
    // The last-sent copy is left alone, so the poll loop sends it once more.
    tick();
    EXPECT_EQ(d.takeTranscript().filter(":CO"), QStringList{":CO100#"});
}

TEST_F(HandBox, SpeedSliderStopsAtTheFastestRate) {
    d.s.g_lFastModeDelay = d.s.g_lFastModeDelayLast = 20;
    hb().SliderSpeed.setValue(15);
    EXPECT_EQ(hb().SliderSpeed.value(), 20);
    EXPECT_EQ(d.s.g_lStepTime, 20);
    const QStringList sent = d.takeTranscript();
    EXPECT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.count(":CO020#"), sent.size()) << sent.join(' ').toStdString();
    EXPECT_EQ(hb().StepsSecond.text(), "0073.");
}

TEST_F(HandBox, TrafficButtonMakesTheWindowOnce) {
    d.windows.closeTrafficWindow();
    hb().cmdTraffic.click();
    frmShowT* window = d.windows.trafficWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->visible());
    window->TrafficLine("kept");
    window->setVisible(false);
    hb().cmdTraffic.click();
    EXPECT_EQ(d.windows.trafficWindow(), window);
    EXPECT_TRUE(window->visible());
    EXPECT_EQ(window->txtTraffic.text(), "kept\r\n");
}

TEST_F(HandBox, TemperatureShowsOnlyRealReadings) {
    struct Case {
        bool sensor;
        double value;
        const char* shown;
        const char* inSetup;
    };
    const Case cases[] = {
        {true, 12.345, "12.3", "12.3"},
        {true, -88.8, "--.-", "-88.8"},
        {true, -99.9, "--.-", "-99.9"},
        {false, 21.5, "--.-", "21.5"},
    };
    for (const Case& c : cases) {
        d.s.g_bCanTemp = c.sensor;
        hb().setTemp(c.value);
        EXPECT_EQ(hb().TempTF.caption(), c.shown) << c.value;
        EXPECT_EQ(d.windows.setupDialog().form().TempCurTF.text(), c.inSetup) << c.value;
    }
}

// The position and the current temperature are shown on every tick, their
// texts made only when the numbers change; what other code or a person put
// in their place is put back at the next tick all the same.
TEST_F(HandBox, ReadoutsComeBackAfterOtherCodeChangedThem) {
    frmSetup& setup = d.windows.setupDialog();
    const auto tick = [&] {
        hb().setPosition(1234);
        hb().setTemp(12.345);
    };
    struct Case {
        const char* what;
        std::function<void()> disturb;
    };
    const Case cases[] = {
        {"position set by other code", [&] { hb().PositionTF.setCaption("----"); }},
        {"position set to its own text by other code, then changed",
         [&] {
             hb().PositionTF.setCaption(QString::number(1234));
             tick();
             hb().PositionTF.setCaption("0");
         }},
        {"temperature typed over", [&] { setup.form().TempCurTF.setText("99"); }},
        {"temperature typed as shown, then typed over",
         [&] {
             setup.form().TempCurTF.setText(QString::number(12.3));
             tick();
             setup.form().TempCurTF.setText("7");
         }},
        {"a new setup window", [&] { setup.unload(); }},
    };
    d.s.g_bCanTemp = true;
    for (const Case& c : cases) {
        tick();
        c.disturb();
        tick();
        EXPECT_EQ(hb().PositionTF.caption(), "1234") << c.what;
        EXPECT_EQ(setup.form().TempCurTF.text(), "12.3") << c.what;
    }
}

TEST_F(HandBox, RefreshKeepsAnAbsolutePositionWithinRange) {
    struct Case {
        bool absolute;
        qint32 position;
        qint32 expected;
    };
    d.s.g_lMaxStep = 36000;
    for (const Case& c : {Case{true, -5, 0}, Case{true, 40000, 36000}, Case{false, -5, -5}}) {
        d.s.g_bAbsolute = c.absolute;
        d.s.g_lPosition = c.position;
        hb().RefreshHandBox();
        EXPECT_EQ(d.s.g_lPosition, c.expected) << c.position;
        EXPECT_EQ(hb().PositionTF.caption(), QString::number(c.expected));
    }
}

}  // namespace
