// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

namespace {

using ui::Align;

// A test name from a control name: "optType(0)" becomes "optType_0_".
template <typename Row>
std::string caseName(const testing::TestParamInfo<Row>& info) {
    std::string name = info.param.control;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

struct FormDesign {
    const char* form;
    const char* caption;
    int width;
    int height;
};

TEST(DesignValues, FormsHaveTheirNameCaptionAndDesignedSize) {
    const FormDesign table[] = {
        {"frmHandBoxT", " VARNO DRAVO Focuser", 2355, 6585},
        {"frmSetup", "ASCOM VARNO DRAVO Stepper Focuser", 5700, 4240},
        {"frmShowT", "ASCOM API Traffic", 5310, 5805},
    };
    for (const FormDesign& row : table) {
        auto form = layout_test::makeForm(row.form);
        ASSERT_TRUE(form) << row.form;
        EXPECT_EQ(form->caption(), row.caption) << row.form;
        EXPECT_EQ(form->place().width, row.width) << row.form;
        EXPECT_EQ(form->place().height, row.height) << row.form;
        EXPECT_EQ(form->backColor(), ui::kBlack) << row.form;
    }
}

struct Design {
    const char* form;
    const char* control;
    const char* caption;
    const char* toolTip;
    std::optional<ui::Place> place;  // none where the layout is ours to choose
};

void PrintTo(const Design& d, std::ostream* os) {
    *os << d.form << '.' << d.control;
}

class DesignedControl : public testing::TestWithParam<Design> {};

TEST_P(DesignedControl, HasItsCaptionTooltipAndPlace) {
    const Design& d = GetParam();
    auto form = layout_test::makeForm(d.form);
    const ui::Control* c = form->control(d.control);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->caption(), d.caption);
    EXPECT_EQ(c->toolTip(), d.toolTip);
    if (!d.place) return;
    EXPECT_EQ(c->place().left, d.place->left);
    EXPECT_EQ(c->place().top, d.place->top);
    EXPECT_EQ(c->place().width, d.place->width);
    EXPECT_EQ(c->place().height, d.place->height);
}

INSTANTIATE_TEST_SUITE_P(
    HandBox, DesignedControl,
    testing::Values(
        Design{"frmHandBoxT", "cmdIn", "In", "Click to move focuser IN", {{240, 840, 540, 390}}},
        Design{"frmHandBoxT", "ContOut", "COut", "Continious focus OUT", {{1440, 2040, 540, 390}}},
        Design{"frmHandBoxT",
               "ManualConnect",
               "      Connect to  VARNOStepper",
               "Connect to VARNO Dravo",
               {{120, 3240, 1935, 495}}},
        Design{"frmHandBoxT", "TempL", "Temp :", "", {{120, 3720, 1245, 225}}},
        Design{"frmHandBoxT",
               "AllowTempCompCB",
               "Allow Auto Temperature compensation",
               "Turn on/off temperature compensation",
               {{120, 4440, 1935, 615}}},
        Design{"frmHandBoxT",
               "cmdPositions",
               "Position->",
               "If using an Dravo2, open to saved positions display",
               {{1200, 5520, 945, 330}}},
        Design{"frmHandBoxT", "FastMode", "Fast Mode", "Enable PALMOR Fast Mode", {{7080, 2640, 1335, 495}}},
        Design{"frmHandBoxT", "Position4Label", "Position 4:", "", {{2520, 3000, 885, 195}}},
        Design{"frmHandBoxT", "Position0", "", "Saved focus position 0", {{3480, 960, 1050, 315}}},
        Design{"frmHandBoxT", "SavePosition1", "Save", "You describe what position 0 means", {{4680, 1440, 540, 375}}},
        Design{"frmHandBoxT",
               "SavePosition3",
               "Save",
               "Click to save current position in position 3 for recall later",
               {{4680, 2400, 540, 375}}},
        Design{"frmHandBoxT",
               "GotoPosition4",
               "Goto",
               "Click to move focuser to saved position 4",
               {{5400, 2880, 540, 375}}},
        Design{
            "frmHandBoxT", "DescriptionPosition2", "", "You describe what position 2 means", {{6120, 1920, 1290, 315}}},
        Design{
            "frmHandBoxT", "Label6", "Dravo -Internal Temperature Compensation Setup", "", {{3360, 3360, 4005, 555}}},
        Design{"frmHandBoxT",
               "Comp_Temp_Value",
               "",
               "Delta T(degC) for Temp change of focus, fixed poitn 015 = 1.5C",
               {{3840, 3960, 1050, 315}}},
        Design{"frmHandBoxT",
               "Comp_State_Value",
               "",
               "Current state of temp comp, 0 - Off, 1 = Manual, 2 = Auto",
               {{3840, 6120, 1170, 315}}},
        Design{"frmHandBoxT",
               "Prime_For_Manual",
               "Prime for manual",
               "Click to load values for Temp comp to device",
               {{5280, 5400, 900, 495}}},
        Design{"frmHandBoxT", "Last_Comp_Temp", "0", "Last temperature compensated for", {{6480, 4320, 720, 255}}}),
    caseName<Design>);

INSTANTIATE_TEST_SUITE_P(
    Setup, DesignedControl,
    testing::Values(
        Design{"frmSetup", "lblPort", "DRAVO   Serial Port:", "", {}},
        Design{"frmSetup", "MaxIncTF", "", "Programatic limit for the  move method", {}},
        Design{"frmSetup", "cmdAdvanced", "Advanced >>", "", {}}, Design{"frmSetup", "cmdCancel", "&Cancel", "", {}},
        Design{"frmSetup", "cmdOK", "&OK", "", {}},
        Design{"frmSetup", "optType(0)", "Absolute", "Simulate on absolute focuser", {}},
        Design{"frmSetup", "optType(1)", "Relative", "Simulate a relative focuser", {}},
        Design{"frmSetup", "lblPhaseSelect", "Phase  Select", "", {}},
        Design{"frmSetup", "chkSynchronous", "Appy Backlash on Temp comp", "If temp comp then also apply backlash", {}},
        Design{"frmSetup",
               "chkBacklashDir",
               "Backlash Dir = IN",
               "If checked w/Backlash enabled then backilash on IN direction, else OUT direction",
               {}},
        Design{"frmSetup", "TempStepsTF", "", "Focuser position change perDelta T change", {}},
        Design{"frmSetup", "fraTemperature", "Temperature ", "", {}},
        Design{"frmSetup", "lblThermistor", "Steinhart Thermistor Coeficients:", "", {}}),
    caseName<Design>);

INSTANTIATE_TEST_SUITE_P(Traffic, DesignedControl,
                         testing::Values(Design{"frmShowT", "chkMove", "Move / Halt", "", {{120, 120, 1785, 195}}},
                                         Design{"frmShowT", "chkOther", "Other Calls", "", {{2160, 480, 1755, 195}}},
                                         Design{"frmShowT", "cmdClear", "Clear", "", {{4200, 480, 915, 255}}},
                                         Design{"frmShowT", "txtTraffic", "", "", {{90, 840, 5115, 4845}}}),
                         caseName<Design>);

struct InitialState {
    const char* form;
    const char* control;
    bool enabled;
    bool visible;
    Align alignment;
};

void PrintTo(const InitialState& s, std::ostream* os) {
    *os << s.form << '.' << s.control;
}

class DesignedState : public testing::TestWithParam<InitialState> {};

TEST_P(DesignedState, StartsEnabledVisibleAndAlignedAsDesigned) {
    const InitialState& s = GetParam();
    auto form = layout_test::makeForm(s.form);
    const ui::Control* c = form->control(s.control);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->enabled(), s.enabled);
    EXPECT_EQ(c->visible(), s.visible);
    EXPECT_EQ(c->alignment(), s.alignment);
}

INSTANTIATE_TEST_SUITE_P(HandBox, DesignedState,
                         testing::Values(InitialState{"frmHandBoxT", "ManStepSize", false, true, Align::Right},
                                         InitialState{"frmHandBoxT", "StepsSecond", false, true, Align::Right},
                                         InitialState{"frmHandBoxT", "PositionTF", true, true, Align::Right},
                                         InitialState{"frmHandBoxT", "cmdPositions", false, true, Align::Left},
                                         InitialState{"frmHandBoxT", "FastMode", true, false, Align::Left},
                                         InitialState{"frmHandBoxT", "timer", false, false, Align::Left},
                                         InitialState{"frmHandBoxT", "Position0", false, true, Align::Center},
                                         InitialState{"frmHandBoxT", "Position4", false, true, Align::Center},
                                         InitialState{"frmHandBoxT", "SavePosition2", true, true, Align::Left},
                                         InitialState{"frmHandBoxT", "DescriptionPosition3", true, true, Align::Left},
                                         InitialState{"frmHandBoxT", "Comp_Timer_Value", true, true, Align::Center},
                                         InitialState{"frmHandBoxT", "Comp_State_Value", false, true, Align::Center},
                                         InitialState{"frmHandBoxT", "CompAuto", true, true, Align::Left},
                                         InitialState{"frmHandBoxT", "CompManual", false, true, Align::Left},
                                         InitialState{"frmHandBoxT", "Last_Comp_Temp", true, true, Align::Right}),
                         caseName<InitialState>);

INSTANTIATE_TEST_SUITE_P(Setup, DesignedState,
                         testing::Values(InitialState{"frmSetup", "chkCanTemp", false, true, Align::Left},
                                         InitialState{"frmSetup", "chkCanTempComp", true, true, Align::Left},
                                         InitialState{"frmSetup", "chkCanHalt", true, false, Align::Left},
                                         InitialState{"frmSetup", "StepTimeTF", true, false, Align::Left},
                                         InitialState{"frmSetup", "lblStepTimeOff", true, false, Align::Left},
                                         InitialState{"frmSetup", "StepSizeTF", true, false, Align::Left},
                                         InitialState{"frmSetup", "Joystick_interceptTF", true, false, Align::Left},
                                         InitialState{"frmSetup", "lblJoystick", true, false, Align::Left},
                                         InitialState{"frmSetup", "Thermistor_CTF", true, false, Align::Left},
                                         InitialState{"frmSetup", "lblThermistor", true, false, Align::Left},
                                         InitialState{"frmSetup", "MaxStepTF", true, true, Align::Left},
                                         InitialState{"frmSetup", "lblDriverInfo", true, true, Align::Left}),
                         caseName<InitialState>);

struct DesignedCheck {
    const char* form;
    const char* control;
    int value;
};

TEST(DesignValues, CheckBoxesStartTickedOnlyWhereDesigned) {
    const DesignedCheck table[] = {
        {"frmHandBoxT", "CompOff", ui::CheckBox::Checked},         {"frmHandBoxT", "CompAuto", ui::CheckBox::Unchecked},
        {"frmHandBoxT", "ManualConnect", ui::CheckBox::Unchecked}, {"frmSetup", "chkAlwaysTop", ui::CheckBox::Checked},
        {"frmSetup", "chkCanTemp", ui::CheckBox::Unchecked},       {"frmShowT", "chkMove", ui::CheckBox::Checked},
        {"frmShowT", "chkMoving", ui::CheckBox::Unchecked},
    };
    for (const DesignedCheck& row : table) {
        auto form = layout_test::makeForm(row.form);
        auto* box = qobject_cast<ui::CheckBox*>(form->control(row.control));
        ASSERT_NE(box, nullptr) << row.control;
        EXPECT_EQ(box->value(), row.value) << row.control;
    }
}

TEST(DesignValues, ReadoutsAreRedBoldCourier) {
    handbox::HandBoxForm form;
    for (const ui::Label* readout : {&form.PositionTF, &form.TempTF, &form.Last_Comp_Temp}) {
        EXPECT_EQ(readout->font().name, "Courier") << readout->name().toStdString();
        EXPECT_DOUBLE_EQ(readout->font().points, 9.75);
        EXPECT_TRUE(readout->font().bold);
        EXPECT_EQ(readout->foreColor(), ui::kRed);
        EXPECT_EQ(readout->bordered(), readout == &form.Last_Comp_Temp);
    }
}

TEST(DesignValues, HandBoxSlidersAndTimer) {
    handbox::HandBoxForm form;
    EXPECT_EQ(form.sldFocusRate.min(), 1);
    EXPECT_EQ(form.sldFocusRate.max(), 999);
    EXPECT_EQ(form.SliderSpeed.min(), 1);
    EXPECT_EQ(form.SliderSpeed.max(), 250);
    EXPECT_EQ(form.timer.interval(), 250);
}

TEST(DesignValues, RowAccessorsListTheRowsInSlotOrder) {
    handbox::HandBoxForm form;
    for (int n = 0; n < handbox::HandBoxForm::kPositionSlots; ++n) {
        EXPECT_EQ(form.positionBoxes()[n]->name(), QString("Position%1").arg(n));
        EXPECT_EQ(form.positionLabels()[n]->name(), QString("Position%1Label").arg(n));
        EXPECT_EQ(form.saveButtons()[n]->name(), QString("SavePosition%1").arg(n));
        EXPECT_EQ(form.gotoButtons()[n]->name(), QString("GotoPosition%1").arg(n));
        EXPECT_EQ(form.descriptionBoxes()[n]->name(), QString("DescriptionPosition%1").arg(n));
    }
}

TEST(DesignValues, PortListNamesPortsOneToThirtySixWithNoneSelected) {
    setup::SetupForm form;
    ASSERT_EQ(form.gPort.items().size(), 36);
    for (int n = 1; n <= 36; ++n) EXPECT_EQ(form.gPort.items()[n - 1], QString("COM %1").arg(n));
    EXPECT_EQ(form.gPort.listIndex(), -1);
}

TEST(DesignValues, FocuserTypeOptionsShareOneGroupAndStartUnselected) {
    setup::SetupForm form;
    EXPECT_EQ(form.optTypeAbsolute.group(), form.optTypeRelative.group());
    EXPECT_FALSE(form.optTypeAbsolute.value());
    EXPECT_FALSE(form.optTypeRelative.value());
}

TEST(DesignValues, TrafficTextIsReadOnlyMultiLineWhiteOnDarkGreyCourier) {
    traffic::TrafficForm form;
    EXPECT_TRUE(form.txtTraffic.multiLine());
    EXPECT_TRUE(form.txtTraffic.readOnly());
    EXPECT_EQ(form.txtTraffic.backColor(), 0x404040u);
    EXPECT_EQ(form.txtTraffic.foreColor(), ui::kWhite);
    EXPECT_EQ(form.txtTraffic.font().name, "Courier");
    EXPECT_DOUBLE_EQ(form.txtTraffic.font().points, 9.75);
    EXPECT_EQ(form.cmdDisable.font().name, "MS Sans Serif");
    EXPECT_DOUBLE_EQ(form.cmdDisable.font().points, 8.25);
}

// Captions stand white on the black window and text boxes are black on
// white, except the readouts and the trace, which have colours of their own.
TEST(DesignValues, CaptionsAreWhiteOnBlackAndTextBoxesBlackOnWhite) {
    const QStringList ownColours = {"PositionTF", "TempTF", "Last_Comp_Temp", "txtTraffic"};
    for (const char* name : layout_test::kFormNames) {
        auto form = layout_test::makeForm(name);
        for (const ui::Control* c : form->controls()) {
            if (ownColours.contains(c->name())) continue;
            const std::string where = std::string(name) + "." + c->name().toStdString();
            switch (c->kind()) {
            case ui::Kind::Label:
            case ui::Kind::CheckBox:
            case ui::Kind::Option:
                EXPECT_EQ(c->foreColor(), ui::kWhite) << where;
                EXPECT_EQ(c->backColor(), ui::kBlack) << where;
                break;
            case ui::Kind::TextBox:
                EXPECT_EQ(c->foreColor(), ui::kBlack) << where;
                EXPECT_EQ(c->backColor(), ui::kWhite) << where;
                break;
            default: break;
            }
        }
    }
}

}  // namespace
