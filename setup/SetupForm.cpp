// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SetupForm.h"

#include "ui/LogoImages.h"

namespace setup {

namespace {

// The n-th entry, counting from 1, names port n.
QStringList portNames() {
    QStringList names;
    for (int n = 1; n <= SetupForm::kPortCount; ++n) names << QString("COM %1").arg(n);
    return names;
}

}  // namespace

SetupForm::SetupForm()
    : Form("frmSetup", "ASCOM VARNO DRAVO Stepper Focuser", {0, 0, 5700, kBasicHeight}),
      lblPort(*this, "lblPort", {120, 165, 1740, 255}, "DRAVO   Serial Port:"),
      gPort(*this, "gPort", {1920, 120, 1080, 315}, portNames()),
      picASCOM(*this, "picASCOM", {4800, 120, 720, 840}, ":/images/ascom-logo.png"),
      chkAlwaysTop(*this, "chkAlwaysTop", {2850, 600, 1620, 285}, "Always on Top", "Focus handset will float on top"),
      fraFocuserSettings(*this, "fraFocuserSettings", {120, 600, 2580, 255}, "Focuser Settings"),
      lblMaxStep(*this, "lblMaxStep", {240, 930, 1800, 255}, "Maximum Position:"),
      MaxStepTF(*this, "MaxStepTF", {2070, 900, 660, 285}, "Focuser can't go beyond this"),
      lblMaxInc(*this, "lblMaxInc", {240, 1290, 1800, 255}, "Maximum increment:"),
      MaxIncTF(*this, "MaxIncTF", {2070, 1260, 660, 285}, "Programatic limit for the  move method"),
      lblFastModeDelay(*this, "lblFastModeDelay", {240, 1650, 1800, 255}, "MaxStepRate (ms)"),
      FastModeDelayTF(*this, "FastModeDelayTF", {2070, 1620, 660, 285}, "Do not drive unit faster than this"),
      lblStepTime(*this, "lblStepTime", {240, 2010, 1800, 255}, "Step Time On (ms):"),
      StepTimeTF(*this, "StepTimeTF", {2070, 1980, 660, 285}, "Time in ms pulse ON"),
      lblStepTimeOff(*this, "lblStepTimeOff", {240, 2370, 1800, 255}, "Step Time Off (ms)"),
      StepTimeOffTF(*this, "StepTimeOffTF", {2070, 2340, 660, 285}, "Time in ms pulse OFF"),
      lblStepSize(*this, "lblStepSize", {240, 2730, 1800, 255}, "Step Size (microns):"),
      StepSizeTF(*this, "StepSizeTF", {2070, 2700, 660, 285}, "One step equals X microns at the focus plane"),
      fraFocuserType(*this, "fraFocuserType", {2850, 1080, 2700, 255}, "Focuser Type"),
      optTypeAbsolute(*this, "optType(0)", "optType", {2940, 1380, 1500, 285}, "Absolute",
                      "Simulate on absolute focuser"),
      optTypeRelative(*this, "optType(1)", "optType", {4470, 1380, 1110, 285}, "Relative",
                      "Simulate a relative focuser"),
      chkReverse(*this, "chkReverse", {2940, 1740, 1500, 285}, "Reverse Direc", "Reverse direction of focuser"),
      chkHalfStep(*this, "chkHalfStep", {4470, 1740, 1110, 285}, "Half Step", "Half step motor"),
      chkFullTorque(*this, "chkFullTorque", {2940, 2100, 1500, 285}, "Full Torque", "Full torque stepping to motor"),
      chkCoilsOff(*this, "chkCoilsOff", {4470, 2100, 1110, 285}, "Coils Off", "Turn coils off after stepping"),
      lblPhaseSelect(*this, "lblPhaseSelect", {2940, 2490, 1500, 255}, "Phase  Select"),
      phaseSelectTF(*this, "phaseSelectTF", {4470, 2460, 660, 285}, "Select phase order for motor driving"),
      cmdResetPos(*this, "cmdResetPos", {120, 3480, 1380, 375}, "Reset Position"),
      cmdAdvanced(*this, "cmdAdvanced", {1560, 3480, 1380, 375}, "Advanced >>"),
      cmdCancel(*this, "cmdCancel", {3120, 3480, 1200, 375}, "&Cancel"),
      cmdOK(*this, "cmdOK", {4380, 3480, 1200, 375}, "&OK"),
      fraCapabilities(*this, "fraCapabilities", {120, 4320, 2580, 255}, "Capabilities"),
      chkCanTemp(*this, "chkCanTemp", {240, 4620, 2520, 420}, "Temperature Sensor Detected", "Has a temp probe"),
      chkCanTempComp(*this, "chkCanTempComp", {240, 5100, 2520, 420}, "Temperature Compensation",
                     "Allow temperature compensation"),
      chkCanStepSize(*this, "chkCanStepSize", {240, 5580, 1200, 285}, "Step Size",
                     "Allow Step Size to be programatically returned"),
      chkSynchronous(*this, "chkSynchronous", {240, 5940, 2520, 420}, "Appy Backlash on Temp comp",
                     "If temp comp then also apply backlash"),
      chkCanHalt(*this, "chkCanHalt", {1500, 5580, 1260, 285}, "Halt", "Allow Halt programatically"),
      chkBacklashDir(*this, "chkBacklashDir", {120, 6420, 2640, 285}, "Backlash Dir = IN",
                     "If checked w/Backlash enabled then backilash on IN direction, else OUT "
                     "direction"),
      fraTemperature(*this, "fraTemperature", {2850, 4320, 2700, 255}, "Temperature "),
      lblTempCur(*this, "lblTempCur", {2970, 4650, 1800, 255}, "Current Temperature:"),
      TempCurTF(*this, "TempCurTF", {4830, 4620, 720, 285}, "Current temp"),
      lblTempMax(*this, "lblTempMax", {2970, 5010, 1800, 255}, "Delta T"),
      TempMaxTF(*this, "TempMaxTF", {4830, 4980, 720, 285}, "Do temp comp if temp changes by this amount"),
      lblTempSteps(*this, "lblTempSteps", {2970, 5370, 1800, 255}, "Steps / DeltaT:"),
      TempStepsTF(*this, "TempStepsTF", {4830, 5340, 720, 285}, "Focuser position change perDelta T change"),
      lblBacklashComp(*this, "lblBacklashComp", {2970, 5730, 1800, 255}, "Comp backlash:"),
      BacklashCompTF(*this, "BacklashCompTF", {4830, 5700, 720, 285}, "Steps for backlash when temp comp"),
      lblTempAvgCnt(*this, "lblTempAvgCnt", {2970, 6090, 1800, 255}, "# reading to average"),
      TempAvgCntTF(*this, "TempAvgCntTF", {4830, 6060, 720, 285}, "Take this # of readings then average, max = 300"),
      chkCentigrade(*this, "chkCentigrade", {2970, 6420, 1500, 285}, "Centigrade", "Report temps in Centigrade"),
      lblJoystick(*this, "lblJoystick", {2970, 6780, 2580, 255}, "Joystick Calib: R = mX + b"),
      lblJoystickSlope(*this, "lblJoystickSlope", {2970, 7110, 240, 255}, "m"),
      Joystick_slopeTF(*this, "Joystick_slopeTF", {3210, 7080, 1020, 285}, "Joystick calib slope"),
      lblJoystickIntercept(*this, "lblJoystickIntercept", {4290, 7110, 240, 255}, "b"),
      Joystick_interceptTF(*this, "Joystick_interceptTF", {4530, 7080, 1020, 285}, "Joystick calib intercept"),
      lblThermistor(*this, "lblThermistor", {2970, 7560, 2580, 255}, "Steinhart Thermistor Coeficients:"),
      lblThermistorA(*this, "lblThermistorA", {2970, 7890, 240, 255}, "A:"),
      Thermistor_ATF(*this, "Thermistor_ATF", {3210, 7860, 600, 285}, "Thermistor Steinhart A"),
      lblThermistorB(*this, "lblThermistorB", {3870, 7890, 240, 255}, "B:"),
      Thermistor_BTF(*this, "Thermistor_BTF", {4110, 7860, 600, 285}, "Thermistor Steinhart B"),
      lblThermistorC(*this, "lblThermistorC", {4770, 7890, 240, 255}, "C"),
      Thermistor_CTF(*this, "Thermistor_CTF", {5010, 7860, 540, 285}, "Thermistor Steinhart C"),
      lblDriverInfo(*this, "lblDriverInfo", {120, 7020, 2640, 255}),
      gDevice(*this, "gDevice", {3060, 120, 1680, 315}, {},
              "Serial devices attached: choose the one the selected port stands for"),
      lblPortDevice(*this, "lblPortDevice", {120, 3900, 5460, 255}) {
    setSizable(false);
    setCancelButton(&cmdCancel);
    ui::registerLogoImages();
    chkAlwaysTop.setValueQuietly(ui::CheckBox::Checked);
    chkCanTemp.setEnabled(false);
    hideUnusedFields();
}

// Fields that carry settings but are never shown. The step size sits in the
// focuser-settings group below its visible rows and is hidden outright, as
// there is no group frame to clip it; the thermistor fields lie below the
// advanced height as well.
void SetupForm::hideUnusedFields() {
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             &lblStepTime, &StepTimeTF, &lblStepTimeOff, &StepTimeOffTF, &lblStepSize, &StepSizeTF, &chkCanHalt,
             &lblJoystick, &lblJoystickSlope, &Joystick_slopeTF, &lblJoystickIntercept, &Joystick_interceptTF,
             &lblThermistor, &lblThermistorA, &Thermistor_ATF, &lblThermistorB, &Thermistor_BTF, &lblThermistorC,
             &Thermistor_CTF})
        c->setVisible(false);
}

}  // namespace setup
