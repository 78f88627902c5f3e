// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClientFixture.h"

#include "core/SettingsKeys.h"
#include "setup/SetupDialog.h"

namespace {

using FocuserMembers = ClientFixture;

const DriverError kNotConnected{0x80040402, "The scope is not connected"};

DriverError notImplemented(const QString& what) {
    return {0x80040400, what + kNotImplemented};
}

TEST_F(FocuserMembers, PositionNeedsAbsoluteModeAndThenTheLink) {
    d.s.g_bAbsolute = false;
    EXPECT_EQ(thrown([&] { f().Position(); }), notImplemented("Property Position"));
    d.s.g_bAbsolute = true;
    d.s.g_bLinked = false;
    EXPECT_EQ(thrown([&] { f().Position(); }), kNotConnected);
}

TEST_F(FocuserMembers, StepSizeOnlyWhenTheFocuserKnowsIt) {
    d.s.g_bCanStepSize = true;
    EXPECT_EQ(f().StepSize(), 10.0);
    d.s.g_bCanStepSize = false;
    EXPECT_EQ(thrown([&] { f().StepSize(); }), notImplemented("Property StepSize"));
}

TEST_F(FocuserMembers, PlainGettersTraceTheirValue) {
    traffic().chkOther.setChecked(true);
    traffic().chkMoving.setChecked(true);
    traffic().cmdClear.click();
    EXPECT_FALSE(f().Absolute());
    EXPECT_EQ(f().MaxIncrement(), 999);
    EXPECT_EQ(f().MaxStep(), 36000);
    EXPECT_TRUE(f().Link());
    EXPECT_FALSE(f().IsMoving());
    EXPECT_EQ(trace(), "Absolute: False\r\nMaxIncrement: 999\r\nMaxStep: 36000\r\nLink: True\r\nIsMoving: False");
}

TEST_F(FocuserMembers, MaxStepPushesAChangedStepTimeOnce) {
    d.s.g_lStepTime = 80;
    hb().StepsSecond.setBackColor(ui::kYellow);
    const quint64 sentBefore = d.ctx.exchanges;
    f().MaxStep();
    f().MaxStep();
    EXPECT_EQ(d.takeTranscript(), QStringList{":CO080#"});
    EXPECT_EQ(d.ctx.exchanges, sentBefore + 1);
    EXPECT_EQ(d.s.g_lStepTimeLast, 80);
    EXPECT_EQ(d.profile.readValue(kDriverId, "StepTime"), "80");
    EXPECT_EQ(d.windows.setupDialog().form().StepTimeTF.text(), "80");
    // Steps per second follow the speed slider, which is still at 50.
    EXPECT_EQ(hb().StepsSecond.text(), "0029.");
    EXPECT_EQ(hb().StepsSecond.backColor(), ui::kWhite);
    d.run(200);
    EXPECT_TRUE(d.takeTranscript().filter(":CO").isEmpty());
}

TEST_F(FocuserMembers, TemperatureInTheChosenUnitUntilTheLinkDrops) {
    d.s.g_bCentigrade = false;
    d.run(1500);
    EXPECT_DOUBLE_EQ(f().Temperature(), 68.0);

    d.controller.setMuted(true);
    d.run(1500);
    ASSERT_FALSE(d.port.connected());
    EXPECT_FALSE(f().Link());  // until the client connects again
    EXPECT_EQ(thrown([&] { f().Temperature(); }), notImplemented("Property Temperature"));
}

TEST_F(FocuserMembers, TempCompIsRefusedWithoutAProbeOrWhileTheControllerCompensates) {
    d.s.g_bCanTemp = false;
    EXPECT_EQ(thrown([&] { f().setTempComp(true); }), notImplemented("Property TempComp"));
    EXPECT_EQ(thrown([&] { f().setTempComp(false); }), std::nullopt);

    d.s.g_bCanTemp = true;
    d.s.dravo2.compMode = "2";  // the controller compensates automatically
    EXPECT_EQ(thrown([&] { f().setTempComp(true); }), notImplemented("Internal Comp enabled, ignored"));
    EXPECT_FALSE(d.s.g_bAllowTempComp);

    d.s.g_bLinked = false;
    EXPECT_EQ(thrown([&] { f().setTempComp(false); }), kNotConnected);
    EXPECT_EQ(thrown([&] { f().TempComp(); }), kNotConnected);
}

TEST_F(FocuserMembers, TempCompSwitchesHostCompensation) {
    traffic().chkTemp.setChecked(true);
    d.controller.setTemperature(15.5);
    d.s.g_dLastCompTemp = 3.0;
    f().setTempComp(true);
    EXPECT_TRUE(d.s.g_bTempComp);
    EXPECT_TRUE(d.s.g_bTempCompActive);
    EXPECT_TRUE(d.s.g_bAllowTempComp);
    EXPECT_TRUE(hb().TempCompCB.checked());
    EXPECT_TRUE(hb().AllowTempCompCB.checked());
    EXPECT_DOUBLE_EQ(d.s.g_dLastCompTemp, 15.5);
    EXPECT_TRUE(f().TempComp());
    EXPECT_TRUE(f().TempCompAvailable());
    EXPECT_TRUE(trace().contains("TempComp: True -> True (done)\r\n")) << trace().toStdString();

    f().setTempComp(false);
    EXPECT_FALSE(d.s.g_bTempCompActive);
    EXPECT_FALSE(d.s.g_bAllowTempComp);
    EXPECT_FALSE(hb().AllowTempCompCB.checked());
    EXPECT_FALSE(f().TempComp());
}

TEST_F(FocuserMembers, ControllersOwnCompensationHidesHostCompensation) {
    traffic().chkTemp.setChecked(true);
    f().setTempComp(true);
    d.s.dravo2.compMode = "1";  // the controller compensates, manual mode
    traffic().cmdClear.click();
    EXPECT_FALSE(f().TempComp());
    EXPECT_FALSE(f().TempCompAvailable());
    EXPECT_EQ(trace(),
              "TempComp: Internal comp manual or auto, disbabled\r\nFalse\r\n"
              "Internal comp enabled, ASCOM force disabled\r\nTempCompAvailable: False\r\n");
}

}  // namespace
