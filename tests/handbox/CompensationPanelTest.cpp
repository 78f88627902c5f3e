// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dravo2Fixture.h"

namespace {

using CompensationPanel = Dravo2Fixture;

const QString kIgnored = "ASCOM temp comp enabled, ignoring click";

TEST_F(CompensationPanel, SaveTSendsClampedValuesThenReadsEverythingBack) {
    struct Case {
        const char* temp;
        const char* move;
        const char* backlash;
        const char* seconds;
        QStringList sent;
    };
    const Case cases[] = {
        {"15", "20", "5", "10", {":TT+015#", ":TS020#", ":TB005#", ":TC10#"}},
        {"-7", "300", "-3", "0", {":TT-007#", ":TS254#", ":TB000#", ":TC01#"}},
        {"250", "0", "101", "90", {":TT+100#", ":TS000#", ":TB100#", ":TC75#"}},
    };
    hb().CompAuto.setChecked(true);
    for (const Case& c : cases) {
        hb().Comp_Temp_Value.setText(c.temp);
        hb().Comp_Move_Value.setText(c.move);
        hb().Comp_Backlash_Value.setText(c.backlash);
        hb().Comp_Timer_Value.setText(c.seconds);
        d.takeTranscript();
        hb().Save_Temp_Comp.click();
        const QStringList readBacks{":TA2", ":RA", ":RB", ":RE", ":RH", ":RI", ":RG"};
        EXPECT_EQ(d.takeTranscript(), c.sent + readBacks) << c.temp;
    }
    EXPECT_EQ(d.s.dravo2.compMode, "2");
    EXPECT_TRUE(hb().CompAuto.checked());
}

TEST_F(CompensationPanel, EditedValuesAreYellowUntilSaved) {
    hb().Comp_Temp_Value.setText("15");
    EXPECT_EQ(hb().Comp_Temp_Value.backColor(), ui::kYellow);
    EXPECT_EQ(hb().Comp_State_Value.backColor(), ui::kYellow);
    EXPECT_EQ(hb().Comp_Move_Value.backColor(), ui::kWhite);
    hb().CompAuto.setChecked(true);
    EXPECT_EQ(hb().CompAuto.foreColor(), ui::kYellow);

    hb().Save_Temp_Comp.click();
    for (ui::TextBox* box : {&hb().Comp_Temp_Value, &hb().Comp_Move_Value, &hb().Comp_Backlash_Value,
                             &hb().Comp_Timer_Value, &hb().Comp_State_Value})
        EXPECT_EQ(box->backColor(), ui::kWhite) << box->name().toStdString();
    for (ui::CheckBox* box : {&hb().CompOff, &hb().CompAuto, &hb().CompManual})
        EXPECT_EQ(box->foreColor(), ui::kWhite) << box->name().toStdString();
    EXPECT_EQ(hb().Comp_Temp_Value.text(), "+015");
}

TEST_F(CompensationPanel, TextThatIsNoNumberEndsSaveTSilently) {
    hb().Comp_Temp_Value.setText("15");
    hb().Comp_Move_Value.setText("abc");
    hb().Save_Temp_Comp.click();
    EXPECT_EQ(d.takeTranscript(), QStringList{":TT+015#"});
    EXPECT_EQ(hb().Comp_Temp_Value.backColor(), ui::kYellow);
    EXPECT_TRUE(d.runtime.messages().isEmpty());
}

TEST_F(CompensationPanel, ReadBacksShowWhatTheControllerSays) {
    d.controller.setTemperature(23.5);
    hb().Save_Temp_Comp.click();
    EXPECT_EQ(hb().Last_Comp_Temp.caption(), "23.5");

    d.port.noReplyTo = ":RI";
    hb().Save_Temp_Comp.click();
    EXPECT_EQ(hb().Last_Comp_Temp.caption(), "????");
    EXPECT_TRUE(d.takeTranscript().contains(":RG"));
    d.port.noReplyTo.clear();

    // A read-back that is not of its command's form ends SaveT.
    const QString shown = hb().Comp_Temp_Value.text();
    d.controller.setGarbage(true);
    hb().Save_Temp_Comp.click();
    d.controller.setGarbage(false);
    EXPECT_EQ(hb().Comp_Temp_Value.text(), shown);

    d.port.replies[":RG"] = "7";
    hb().Save_Temp_Comp.click();
    d.port.replies.clear();
    EXPECT_EQ(hb().Comp_State_Value.text(), "Unknown");

    // An unknown mode cannot be sent back: SaveT stops before ":TA".
    for (ui::TextBox* box :
         {&hb().Comp_Temp_Value, &hb().Comp_Move_Value, &hb().Comp_Backlash_Value, &hb().Comp_Timer_Value})
        box->setText("10");
    d.takeTranscript();
    hb().Save_Temp_Comp.click();
    EXPECT_EQ(d.takeTranscript(), (QStringList{":TT+010#", ":TS010#", ":TB010#", ":TC10#"}));
}

// Shown at every reading while the panel is live: its text is made only
// when the reading changes, and what other code put in its place is put
// back at the next reading all the same.
TEST_F(CompensationPanel, LastCompensatedTemperatureComesBackAfterOtherCodeChangedIt) {
    auto& last = d.s.dravo2.lastCompTemperature;
    const auto show = [&](std::optional<double> celsius) {
        last = celsius;
        hb().showLastCompTemperature();
        return hb().Last_Comp_Temp.caption();
    };
    EXPECT_EQ(show(21.5), "21.5");
    hb().Last_Comp_Temp.setCaption("0");
    EXPECT_EQ(show(21.5), "21.5");
    hb().Last_Comp_Temp.setCaption("21.5");
    show(21.5);
    hb().Last_Comp_Temp.setCaption("x");
    EXPECT_EQ(show(21.5), "21.5");
    EXPECT_EQ(show(19.5), "19.5");
    EXPECT_EQ(show(std::nullopt), "????");
    hb().Last_Comp_Temp.setCaption("1");
    EXPECT_EQ(show(std::nullopt), "????");
}

TEST_F(CompensationPanel, ModeBoxesKeepOneChecked) {
    hb().CompOff.toggle();
    EXPECT_TRUE(hb().CompOff.checked());

    hb().CompAuto.setChecked(true);
    EXPECT_EQ(hb().Comp_State_Value.text(), "2");
    EXPECT_FALSE(hb().CompOff.checked());
    EXPECT_FALSE(hb().AllowTempCompCB.enabled());
    EXPECT_FALSE(setupForm().chkCanTempComp.enabled());

    hb().CompAuto.setChecked(false);
    EXPECT_EQ(hb().Comp_State_Value.text(), "0");
    EXPECT_TRUE(hb().CompOff.checked());
    EXPECT_TRUE(hb().AllowTempCompCB.enabled());
    EXPECT_TRUE(setupForm().chkCanTempComp.enabled());
    EXPECT_TRUE(d.runtime.messages().isEmpty());
}

TEST_F(CompensationPanel, ManualModeNeedsPrimingFirst) {
    EXPECT_FALSE(hb().CompManual.enabled());
    hb().Prime_For_Manual.click();
    EXPECT_EQ(d.takeTranscript(), QStringList{":TA0#"});
    EXPECT_TRUE(hb().CompManual.enabled());

    hb().CompManual.setChecked(true);
    EXPECT_EQ(hb().Comp_State_Value.text(), "1");
    EXPECT_FALSE(hb().CompOff.checked());
    EXPECT_FALSE(hb().CompAuto.checked());
    EXPECT_FALSE(hb().AllowTempCompCB.enabled());
}

TEST_F(CompensationPanel, HostCompensationLocksThePanelAndRefusesADeviceMode) {
    hb().AllowTempCompCB.setChecked(true);
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             &hb().Save_Temp_Comp, &hb().Prime_For_Manual, &hb().Comp_Temp_Value, &hb().CompOff, &hb().CompAuto,
             &hb().CompManual, &hb().SavePosition0, &hb().GotoPosition0, &hb().cmdIn})
        EXPECT_FALSE(c->enabled()) << c->name().toStdString();

    hb().CompAuto.setChecked(true);  // as a read-back of mode "2" would
    EXPECT_EQ(d.runtime.messages(), QStringList{kIgnored});
    EXPECT_FALSE(hb().CompAuto.checked());

    hb().AllowTempCompCB.setChecked(false);
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&hb().Save_Temp_Comp, &hb().CompAuto, &hb().SavePosition0, &hb().cmdIn})
        EXPECT_TRUE(c->enabled()) << c->name().toStdString();
}

TEST_F(CompensationPanel, DeviceModeRefusesHostCompensation) {
    hb().CompAuto.setChecked(true);
    d.runtime.clearMessages();
    hb().AllowTempCompCB.setChecked(true);
    EXPECT_EQ(d.runtime.messages(), QStringList{"Device Temp Comp set to Auto"});
    EXPECT_FALSE(hb().AllowTempCompCB.checked());
    EXPECT_FALSE(setupForm().chkCanTempComp.checked());
    EXPECT_FALSE(d.s.g_bAllowTempComp);
}

}  // namespace
