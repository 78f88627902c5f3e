// SPDX-License-Identifier: GPL-3.0-or-later
#include "handbox/HandBoxForm.h"

#include "ui/LogoImages.h"

namespace handbox {

namespace {

const ui::Font kReadoutFont{"Courier", 9.75, true};        // position and temperature readouts
const ui::Font kHeadingFont{"MS Sans Serif", 9.75, true};  // headings of the widened part

constexpr int kRowPitch = 480;  // twips from one stored-position row to the next

// Where the window's three parts meet, for a view that shows them one
// after another: the manual controls left of kPartsLeft, the stored
// positions above kPanelTop, the compensation panel below it.
constexpr int kPartsLeft = 2400;  // twips
constexpr int kPanelTop = 3300;   // twips

ui::Place positionLabelPlace(int slot) {
    return {2520, 1080 + kRowPitch * slot, 885, 195};
}
ui::Place positionBoxPlace(int slot) {
    return {3480, 960 + kRowPitch * slot, 1050, 315};
}
ui::Place saveButtonPlace(int slot) {
    return {4680, 960 + kRowPitch * slot, 540, 375};
}
ui::Place gotoButtonPlace(int slot) {
    return {5400, 960 + kRowPitch * slot, 540, 375};
}
ui::Place descriptionPlace(int slot) {
    return {6120, 960 + kRowPitch * slot, 1290, 315};
}

QString positionLabelCaption(int slot) {
    return QString("Position %1:").arg(slot);
}
QString positionTip(int slot) {
    return QString("Saved focus position %1").arg(slot);
}
QString gotoTip(int slot) {
    return QString("Click to move focuser to saved position %1").arg(slot);
}
QString descriptionTip(int slot) {
    return QString("You describe what position %1 means").arg(slot);
}

// Row 1's Save button was designed with the description boxes' tooltip of row 0.
QString saveTip(int slot) {
    if (slot == 1) return descriptionTip(0);
    return QString("Click to save current position in position %1 for recall later").arg(slot);
}

}  // namespace

HandBoxForm::HandBoxForm()
    : Form("frmHandBoxT", " VARNO DRAVO Focuser", {0, 0, 2355, 6585}),
      imgQuindale(*this, "imgQuindale", {0, 120, 2250, 675}, ":/images/maker-logo.png",
                  "Click to go to the VARNO DRAVO web site and the controller maker's web site"),
      PositionL(*this, "PositionL", {360, 600, 600, 255}, "Position:"),
      PositionTF(*this, "PositionTF", {960, 600, 825, 255}, "0"),
      cmdIn(*this, "cmdIn", {240, 840, 540, 390}, "In", "Click to move focuser IN"),
      cmdOut(*this, "cmdOut", {1440, 840, 540, 390}, "Out", "Click to move focuser OUT"),
      sldFocusRate(*this, "sldFocusRate", {120, 1320, 1995, 300}, 1, 999, "Set Focus Counter"),
      StepSizeL(*this, "StepSizeL", {120, 1760, 1035, 255}, "Manual Steps:"),
      ManStepSize(*this, "ManStepSize", {1200, 1680, 930, 285}, "Step size for +/- buttons above"),
      ContIN(*this, "ContIN", {240, 2040, 540, 390}, "CIn", "Continious focus IN"),
      ContOut(*this, "ContOut", {1440, 2040, 540, 390}, "COut", "Continious focus OUT"),
      SliderSpeed(*this, "SliderSpeed", {120, 2520, 1995, 300}, 1, 250, "Set steps/second to move focuser at"),
      Label1(*this, "Label1", {120, 2920, 1035, 255}, "Steps/sec"),
      StepsSecond(*this, "StepsSecond", {1200, 2880, 930, 285}, "Steps per second to move"),
      ManualConnect(*this, "ManualConnect", {120, 3240, 1935, 495}, "      Connect to  VARNOStepper",
                    "Connect to VARNO Dravo"),
      TempL(*this, "TempL", {120, 3720, 1245, 225}, "Temp :"), TempTF(*this, "TempTF", {1200, 3720, 840, 255}, "0"),
      TempCompCB(*this, "TempCompCB", {120, 3960, 1935, 495}, "Temperature Sensor Detected", "Has a temp probe"),
      AllowTempCompCB(*this, "AllowTempCompCB", {120, 4440, 1935, 615}, "Allow Auto Temperature compensation",
                      "Turn on/off temperature compensation"),
      cmdSetup(*this, "cmdSetup", {240, 5160, 825, 330}, "Setup", "Bring up Setup dialog"),
      cmdTraffic(*this, "cmdTraffic", {1200, 5160, 825, 330}, "Traffic", "Bring up ASCOM messages dialog"),
      picASCOM(*this, "picASCOM", {120, 5520, 720, 840}, ":/images/ascom-logo.png",
               "Click to go to the ASCOM web site"),
      cmdPositions(*this, "cmdPositions", {1200, 5520, 945, 330}, "Position->",
                   "If using an Dravo2, open to saved positions display"),
      FastMode(*this, "FastMode", {7080, 2640, 1335, 495}, "Fast Mode", "Enable PALMOR Fast Mode"),
      timer(*this, "timer", 250),
      Label7(*this, "Label7", {3840, 240, 3045, 555}, "Dravo - Stored position: View,Save, Goto, describe"),
      Position0Label(*this, "Position0Label", positionLabelPlace(0), positionLabelCaption(0)),
      Position0(*this, "Position0", positionBoxPlace(0), positionTip(0)),
      SavePosition0(*this, "SavePosition0", saveButtonPlace(0), "Save", saveTip(0)),
      GotoPosition0(*this, "GotoPosition0", gotoButtonPlace(0), "Goto", gotoTip(0)),
      DescriptionPosition0(*this, "DescriptionPosition0", descriptionPlace(0), descriptionTip(0)),
      Position1Label(*this, "Position1Label", positionLabelPlace(1), positionLabelCaption(1)),
      Position1(*this, "Position1", positionBoxPlace(1), positionTip(1)),
      SavePosition1(*this, "SavePosition1", saveButtonPlace(1), "Save", saveTip(1)),
      GotoPosition1(*this, "GotoPosition1", gotoButtonPlace(1), "Goto", gotoTip(1)),
      DescriptionPosition1(*this, "DescriptionPosition1", descriptionPlace(1), descriptionTip(1)),
      Position2Label(*this, "Position2Label", positionLabelPlace(2), positionLabelCaption(2)),
      Position2(*this, "Position2", positionBoxPlace(2), positionTip(2)),
      SavePosition2(*this, "SavePosition2", saveButtonPlace(2), "Save", saveTip(2)),
      GotoPosition2(*this, "GotoPosition2", gotoButtonPlace(2), "Goto", gotoTip(2)),
      DescriptionPosition2(*this, "DescriptionPosition2", descriptionPlace(2), descriptionTip(2)),
      Position3Label(*this, "Position3Label", positionLabelPlace(3), positionLabelCaption(3)),
      Position3(*this, "Position3", positionBoxPlace(3), positionTip(3)),
      SavePosition3(*this, "SavePosition3", saveButtonPlace(3), "Save", saveTip(3)),
      GotoPosition3(*this, "GotoPosition3", gotoButtonPlace(3), "Goto", gotoTip(3)),
      DescriptionPosition3(*this, "DescriptionPosition3", descriptionPlace(3), descriptionTip(3)),
      Position4Label(*this, "Position4Label", positionLabelPlace(4), positionLabelCaption(4)),
      Position4(*this, "Position4", positionBoxPlace(4), positionTip(4)),
      SavePosition4(*this, "SavePosition4", saveButtonPlace(4), "Save", saveTip(4)),
      GotoPosition4(*this, "GotoPosition4", gotoButtonPlace(4), "Goto", gotoTip(4)),
      DescriptionPosition4(*this, "DescriptionPosition4", descriptionPlace(4), descriptionTip(4)),
      Label6(*this, "Label6", {3360, 3360, 4005, 555}, "Dravo -Internal Temperature Compensation Setup"),
      Label2(*this, "Label2", {2640, 4080, 1140, 255}, "DeltaT"),
      Comp_Temp_Value(*this, "Comp_Temp_Value", {3840, 3960, 1050, 315},
                      "Delta T(degC) for Temp change of focus, fixed poitn 015 = 1.5C"),
      Label3(*this, "Label3", {2640, 4440, 1140, 255}, "Move/deltaT"),
      Comp_Move_Value(*this, "Comp_Move_Value", {3840, 4320, 1050, 315}, "Move by this if delta T(degC) Temp change"),
      Label5(*this, "Label5", {2640, 4800, 1140, 255}, "Backlash"),
      Comp_Backlash_Value(*this, "Comp_Backlash_Value", {3840, 4680, 1050, 315},
                          "Apply this move if changing direction on Temp comp"),
      Label10(*this, "Label10", {2640, 5160, 1140, 255}, "Seconds/avg"),
      Comp_Timer_Value(*this, "Comp_Timer_Value", {3840, 5040, 1050, 315},
                       "Average temperature readings over this # seconds"),
      CompOff(*this, "CompOff", {5160, 4080, 615, 495}, "Off", "Turn off internal compensation"),
      CompAuto(*this, "CompAuto", {5160, 4440, 1095, 495}, "Automatic", "Enable internal compensation"),
      CompManual(*this, "CompManual", {5160, 4800, 975, 495}, "Manual", "Enable internal manual compensation"),
      Prime_For_Manual(*this, "Prime_For_Manual", {5280, 5400, 900, 495}, "Prime for manual",
                       "Click to load values for Temp comp to device"),
      Save_Temp_Comp(*this, "Save_Temp_Comp", {3960, 5520, 900, 375}, "SaveT",
                     "Click to save values for Temp comp to device"),
      Label4(*this, "Label4", {3960, 5880, 1005, 195}, "Needs Saving"),
      Comp_State_Value(*this, "Comp_State_Value", {3840, 6120, 1170, 315},
                       "Current state of temp comp, 0 - Off, 1 = Manual, 2 = Auto"),
      Label9(*this, "Label9", {6240, 3960, 1245, 345}, "Last Temp Comp"),
      Last_Comp_Temp(*this, "Last_Comp_Temp", {6480, 4320, 720, 255}, "0", "Last temperature compensated for") {
    // Narrow or widened, the window has the size its part needs.
    setSizable(false);
    const int height = place().height;
    addArea({"manual", {0, 0, kPartsLeft, height}});
    addArea({"positions", {kPartsLeft, 0, kWideWidth - kPartsLeft, kPanelTop}});
    addArea({"compensation", {kPartsLeft, kPanelTop, kWideWidth - kPartsLeft, height - kPanelTop}});
    ui::registerLogoImages();
    styleNarrowPart();
    styleStoredPositions();
    styleCompensationPanel();
}

void HandBoxForm::styleNarrowPart() {
    for (ui::Label* readout : {&PositionTF, &TempTF}) {
        readout->setFont(kReadoutFont);
        readout->setForeColor(ui::kRed);
        readout->setAlignment(ui::Align::Right);
    }
    for (ui::TextBox* box : {&ManStepSize, &StepsSecond}) {
        box->setAlignment(ui::Align::Right);
        box->setEnabled(false);
    }
    cmdPositions.setEnabled(false);
    FastMode.setVisible(false);
}

void HandBoxForm::styleStoredPositions() {
    Label7.setFont(kHeadingFont);
    for (ui::TextBox* box : positionBoxes()) {
        box->setAlignment(ui::Align::Center);
        box->setEnabled(false);
    }
}

void HandBoxForm::styleCompensationPanel() {
    Label6.setFont(kHeadingFont);
    for (ui::TextBox* box :
         {&Comp_Temp_Value, &Comp_Move_Value, &Comp_Backlash_Value, &Comp_Timer_Value, &Comp_State_Value})
        box->setAlignment(ui::Align::Center);
    Comp_State_Value.setEnabled(false);
    CompOff.setValueQuietly(ui::CheckBox::Checked);
    CompManual.setEnabled(false);
    Last_Comp_Temp.setFont(kReadoutFont);
    Last_Comp_Temp.setForeColor(ui::kRed);
    Last_Comp_Temp.setAlignment(ui::Align::Right);
    Last_Comp_Temp.setBordered(true);
}

std::array<ui::TextBox*, HandBoxForm::kPositionSlots> HandBoxForm::positionBoxes() {
    return {&Position0, &Position1, &Position2, &Position3, &Position4};
}

std::array<ui::TextBox*, HandBoxForm::kPositionSlots> HandBoxForm::descriptionBoxes() {
    return {&DescriptionPosition0, &DescriptionPosition1, &DescriptionPosition2, &DescriptionPosition3,
            &DescriptionPosition4};
}

std::array<ui::Button*, HandBoxForm::kPositionSlots> HandBoxForm::saveButtons() {
    return {&SavePosition0, &SavePosition1, &SavePosition2, &SavePosition3, &SavePosition4};
}

std::array<ui::Button*, HandBoxForm::kPositionSlots> HandBoxForm::gotoButtons() {
    return {&GotoPosition0, &GotoPosition1, &GotoPosition2, &GotoPosition3, &GotoPosition4};
}

std::array<ui::Label*, HandBoxForm::kPositionSlots> HandBoxForm::positionLabels() {
    return {&Position0Label, &Position1Label, &Position2Label, &Position3Label, &Position4Label};
}

}  // namespace handbox
