// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>

#include <functional>
#include <ostream>
#include <vector>

namespace {

using ui::Kind;

struct Named {
    QString name;
    Kind kind;
};

// The names other code finds the controls by, with their kinds.
std::vector<Named> handBoxControls() {
    std::vector<Named> list = {
        {"cmdIn", Kind::Button},
        {"cmdOut", Kind::Button},
        {"sldFocusRate", Kind::Slider},
        {"ManStepSize", Kind::TextBox},
        {"ContIN", Kind::Button},
        {"ContOut", Kind::Button},
        {"SliderSpeed", Kind::Slider},
        {"StepsSecond", Kind::TextBox},
        {"ManualConnect", Kind::CheckBox},
        {"TempCompCB", Kind::CheckBox},
        {"AllowTempCompCB", Kind::CheckBox},
        {"cmdSetup", Kind::Button},
        {"cmdTraffic", Kind::Button},
        {"picASCOM", Kind::Picture},
        {"imgQuindale", Kind::Picture},
        {"cmdPositions", Kind::Button},
        {"FastMode", Kind::CheckBox},
        {"timer", Kind::Timer},
        {"PositionTF", Kind::Label},
        {"TempTF", Kind::Label},
        {"TempL", Kind::Label},
        {"PositionL", Kind::Label},
        {"StepSizeL", Kind::Label},
        {"Label1", Kind::Label},
        {"Label7", Kind::Label},
        {"Label6", Kind::Label},
        {"Label2", Kind::Label},
        {"Label3", Kind::Label},
        {"Label5", Kind::Label},
        {"Label10", Kind::Label},
        {"Label4", Kind::Label},
        {"Label9", Kind::Label},
        {"Comp_Temp_Value", Kind::TextBox},
        {"Comp_Move_Value", Kind::TextBox},
        {"Comp_Backlash_Value", Kind::TextBox},
        {"Comp_Timer_Value", Kind::TextBox},
        {"Comp_State_Value", Kind::TextBox},
        {"CompOff", Kind::CheckBox},
        {"CompAuto", Kind::CheckBox},
        {"CompManual", Kind::CheckBox},
        {"Prime_For_Manual", Kind::Button},
        {"Save_Temp_Comp", Kind::Button},
        {"Last_Comp_Temp", Kind::Label},
    };
    for (int n = 0; n < 5; ++n) {
        list.push_back({QString("Position%1").arg(n), Kind::TextBox});
        list.push_back({QString("Position%1Label").arg(n), Kind::Label});
        list.push_back({QString("SavePosition%1").arg(n), Kind::Button});
        list.push_back({QString("GotoPosition%1").arg(n), Kind::Button});
        list.push_back({QString("DescriptionPosition%1").arg(n), Kind::TextBox});
    }
    return list;
}

std::vector<Named> setupControls() {
    std::vector<Named> list = {
        {"gPort", Kind::ComboBox},        {"cmdResetPos", Kind::Button}, {"picASCOM", Kind::Picture},
        {"chkAlwaysTop", Kind::CheckBox}, {"cmdAdvanced", Kind::Button}, {"cmdCancel", Kind::Button},
        {"cmdOK", Kind::Button},          {"optType(0)", Kind::Option},  {"optType(1)", Kind::Option},
        {"lblDriverInfo", Kind::Label},
    };
    for (const char* box :
         {"MaxStepTF", "MaxIncTF", "FastModeDelayTF", "StepTimeTF", "StepTimeOffTF", "StepSizeTF", "phaseSelectTF",
          "TempCurTF", "TempMaxTF", "TempStepsTF", "BacklashCompTF", "TempAvgCntTF", "Joystick_slopeTF",
          "Joystick_interceptTF", "Thermistor_ATF", "Thermistor_BTF", "Thermistor_CTF"})
        list.push_back({box, Kind::TextBox});
    for (const char* box : {"chkReverse", "chkHalfStep", "chkFullTorque", "chkCoilsOff", "chkCanTemp", "chkCanTempComp",
                            "chkCanStepSize", "chkSynchronous", "chkCanHalt", "chkBacklashDir", "chkCentigrade"})
        list.push_back({box, Kind::CheckBox});
    return list;
}

std::vector<Named> trafficControls() {
    return {{"chkMove", Kind::CheckBox},  {"chkMoving", Kind::CheckBox}, {"chkTemp", Kind::CheckBox},
            {"chkOther", Kind::CheckBox}, {"cmdDisable", Kind::Button},  {"cmdClear", Kind::Button},
            {"txtTraffic", Kind::TextBox}};
}

struct FormCase {
    const char* form;
    std::function<std::vector<Named>()> expected;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.form;
}

class ControlNames : public testing::TestWithParam<FormCase> {};

TEST_P(ControlNames, EveryNamedControlExistsWithItsKind) {
    auto form = layout_test::makeForm(GetParam().form);
    for (const Named& named : GetParam().expected()) {
        const ui::Control* control = form->control(named.name);
        ASSERT_NE(control, nullptr) << named.name.toStdString();
        EXPECT_EQ(control->kind(), named.kind) << named.name.toStdString();
    }
}

TEST_P(ControlNames, NoTwoControlsShareAName) {
    auto form = layout_test::makeForm(GetParam().form);
    QSet<QString> seen;
    QStringList repeated;
    for (const ui::Control* control : form->controls()) {
        if (seen.contains(control->name())) repeated << control->name();
        seen.insert(control->name());
    }
    EXPECT_TRUE(repeated.isEmpty()) << repeated.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Forms, ControlNames,
                         testing::Values(FormCase{"frmHandBoxT", handBoxControls}, FormCase{"frmSetup", setupControls},
                                         FormCase{"frmShowT", trafficControls}),
                         [](const auto& info) { return std::string(info.param.form); });

}  // namespace
