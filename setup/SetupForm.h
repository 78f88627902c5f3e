// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Controls.h"
#include "ui/Form.h"

namespace setup {

// The setup dialog as designed. All controls keep their places in both
// layouts; the window's height decides what is seen. The basic height shows
// the serial port, "Focuser Settings", "Focuser Type" and the row of buttons;
// the advanced height adds "Capabilities", "Temperature ", the
// backlash-direction box and the driver information line. Group frames are
// plain labels carrying the group's caption.
class SetupForm : public ui::Form {
    Q_OBJECT
public:
    static constexpr int kBasicHeight = 4240;     // twips, the basic layout
    static constexpr int kAdvancedHeight = 7500;  // twips, the advanced layout
    static constexpr int kPortCount = 36;         // "COM 1" to "COM 36"

    SetupForm();

    ui::Label lblPort;
    ui::ComboBox gPort;
    ui::Picture picASCOM;
    ui::CheckBox chkAlwaysTop;

    ui::Label fraFocuserSettings;
    ui::Label lblMaxStep;
    ui::TextBox MaxStepTF;
    ui::Label lblMaxInc;
    ui::TextBox MaxIncTF;
    ui::Label lblFastModeDelay;
    ui::TextBox FastModeDelayTF;
    ui::Label lblStepTime;
    ui::TextBox StepTimeTF;
    ui::Label lblStepTimeOff;
    ui::TextBox StepTimeOffTF;
    ui::Label lblStepSize;
    ui::TextBox StepSizeTF;

    ui::Label fraFocuserType;
    ui::OptionButton optTypeAbsolute;
    ui::OptionButton optTypeRelative;
    ui::CheckBox chkReverse;
    ui::CheckBox chkHalfStep;
    ui::CheckBox chkFullTorque;
    ui::CheckBox chkCoilsOff;
    ui::Label lblPhaseSelect;
    ui::TextBox phaseSelectTF;

    ui::Button cmdResetPos;
    ui::Button cmdAdvanced;
    ui::Button cmdCancel;
    ui::Button cmdOK;

    ui::Label fraCapabilities;
    ui::CheckBox chkCanTemp;
    ui::CheckBox chkCanTempComp;
    ui::CheckBox chkCanStepSize;
    ui::CheckBox chkSynchronous;
    ui::CheckBox chkCanHalt;
    ui::CheckBox chkBacklashDir;

    ui::Label fraTemperature;
    ui::Label lblTempCur;
    ui::TextBox TempCurTF;
    ui::Label lblTempMax;
    ui::TextBox TempMaxTF;
    ui::Label lblTempSteps;
    ui::TextBox TempStepsTF;
    ui::Label lblBacklashComp;
    ui::TextBox BacklashCompTF;
    ui::Label lblTempAvgCnt;
    ui::TextBox TempAvgCntTF;
    ui::CheckBox chkCentigrade;
    ui::Label lblJoystick;
    ui::Label lblJoystickSlope;
    ui::TextBox Joystick_slopeTF;
    ui::Label lblJoystickIntercept;
    ui::TextBox Joystick_interceptTF;
    ui::Label lblThermistor;
    ui::Label lblThermistorA;
    ui::TextBox Thermistor_ATF;
    ui::Label lblThermistorB;
    ui::TextBox Thermistor_BTF;
    ui::Label lblThermistorC;
    ui::TextBox Thermistor_CTF;

    ui::Label lblDriverInfo;

    // Which serial device the selected port stands for, and a choice of
    // the devices attached: Linux names devices, not port numbers.
    ui::ComboBox gDevice;
    ui::Label lblPortDevice;

private:
    void hideUnusedFields();
};

}  // namespace setup
