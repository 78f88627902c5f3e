// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DriverState.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <array>

namespace handbox {

// The hand box window as designed: its controls, their places, captions,
// tooltips and initial states. Members carry the control names of the form.
// The narrow part (x below 2400 twips) holds the manual controls; the
// widened part holds the stored positions and the controller's own
// temperature-compensation panel.
class HandBoxForm : public ui::Form {
    Q_OBJECT
public:
    static constexpr int kPositionSlots = Dravo2Values::kSlots;
    static constexpr int kWideWidth = 7710;    // twips, with the stored positions and the panel
    static constexpr int kNarrowWidth = 2430;  // twips, the manual controls only

    HandBoxForm();

    // The stored-position rows, slot n at index n.
    std::array<ui::TextBox*, kPositionSlots> positionBoxes();
    std::array<ui::TextBox*, kPositionSlots> descriptionBoxes();
    std::array<ui::Button*, kPositionSlots> saveButtons();
    std::array<ui::Button*, kPositionSlots> gotoButtons();
    std::array<ui::Label*, kPositionSlots> positionLabels();

    // Narrow part: logo, move buttons, step size, speed, connect.
    ui::Picture imgQuindale;
    ui::Label PositionL;
    ui::Label PositionTF;
    ui::Button cmdIn;
    ui::Button cmdOut;
    ui::Slider sldFocusRate;
    ui::Label StepSizeL;
    ui::TextBox ManStepSize;
    ui::Button ContIN;
    ui::Button ContOut;
    ui::Slider SliderSpeed;
    ui::Label Label1;
    ui::TextBox StepsSecond;
    ui::CheckBox ManualConnect;
    ui::Label TempL;
    ui::Label TempTF;
    ui::CheckBox TempCompCB;
    ui::CheckBox AllowTempCompCB;
    ui::Button cmdSetup;
    ui::Button cmdTraffic;
    ui::Picture picASCOM;
    ui::Button cmdPositions;
    ui::CheckBox FastMode;
    ui::Timer timer;

    // Widened part: stored positions.
    ui::Label Label7;
    ui::Label Position0Label;
    ui::TextBox Position0;
    ui::Button SavePosition0;
    ui::Button GotoPosition0;
    ui::TextBox DescriptionPosition0;
    ui::Label Position1Label;
    ui::TextBox Position1;
    ui::Button SavePosition1;
    ui::Button GotoPosition1;
    ui::TextBox DescriptionPosition1;
    ui::Label Position2Label;
    ui::TextBox Position2;
    ui::Button SavePosition2;
    ui::Button GotoPosition2;
    ui::TextBox DescriptionPosition2;
    ui::Label Position3Label;
    ui::TextBox Position3;
    ui::Button SavePosition3;
    ui::Button GotoPosition3;
    ui::TextBox DescriptionPosition3;
    ui::Label Position4Label;
    ui::TextBox Position4;
    ui::Button SavePosition4;
    ui::Button GotoPosition4;
    ui::TextBox DescriptionPosition4;

    // Widened part: the controller's temperature-compensation panel.
    ui::Label Label6;
    ui::Label Label2;
    ui::TextBox Comp_Temp_Value;
    ui::Label Label3;
    ui::TextBox Comp_Move_Value;
    ui::Label Label5;
    ui::TextBox Comp_Backlash_Value;
    ui::Label Label10;
    ui::TextBox Comp_Timer_Value;
    ui::CheckBox CompOff;
    ui::CheckBox CompAuto;
    ui::CheckBox CompManual;
    ui::Button Prime_For_Manual;
    ui::Button Save_Temp_Comp;
    ui::Label Label4;
    ui::TextBox Comp_State_Value;
    ui::Label Label9;
    ui::Label Last_Comp_Temp;

private:
    void styleNarrowPart();
    void styleStoredPositions();
    void styleCompensationPanel();
};

}  // namespace handbox
