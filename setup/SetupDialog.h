// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Text.h"
#include "setup/FieldValidation.h"
#include "setup/SetupForm.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

class DriverContext;

// The setup dialog object. It lives from its first use to the end of the
// process; its window is loaded on first use and may be unloaded, after
// which the next use builds it again from its design. It edits and checks,
// and stores nothing itself but the serial port (OK) and the position
// (Reset Position): the setup flows fill it, show it and read it back.
class frmSetup {
public:
    explicit frmSetup(DriverContext& ctx);
    ~frmSetup();

    // The dialog's window, loaded first when needed.
    setup::SetupForm& form();
    bool loaded() const { return form_ != nullptr; }
    void unload();

    // Validating properties: a get checks its box, shows what is wrong and
    // returns setup::kRefused for a refused entry; a let fills the box.
    qint32 MaxStep();
    void setMaxStep(qint32 value);
    qint32 MaxInc();
    void setMaxInc(qint32 value);
    double FastModeDelay();
    void setFastModeDelay(double value);
    qint32 StepTime();
    void setStepTime(qint32 stepTime);
    double StepTimeOff();
    void setStepTimeOff(double value);
    double StepSize();
    void setStepSize(double value);
    qint32 phaseSelect();
    void setPhaseSelect(qint32 value);
    double TempCur();
    // Run on every poll tick: nothing is made or set while the box shows
    // this temperature already (the text made for it, not one typed over it).
    void setTempCur(double temperature) {
        if (form_ && temperature == tempCurValue_ && text::sameCharacters(form_->TempCurTF.text(), tempCurText_))
            return;
        showTempCur(temperature);
    }
    double TempMax();
    void setTempMax(double value);
    qint32 TempAvgCnt();
    void setTempAvgCnt(qint32 value);
    qint32 BacklashComp();
    void setBacklashComp(qint32 value);
    qint32 TempSteps();
    void setTempSteps(qint32 value);

    bool Absolute();
    void setAbsolute(bool value);
    bool Synchronous();
    void setSynchronous(bool value);
    bool Reverse();
    void setReverse(bool value);
    bool CoilsOff();
    void setCoilsOff(bool value);
    bool HalfStep();
    void setHalfStep(bool value);
    bool FullTorque();
    void setFullTorque(bool value);
    // Also shows the unit beside the hand box's temperature.
    bool Centigrade();
    void setCentigrade(bool value);

    bool AdvancedMode() const { return advancedMode_; }
    void setAdvancedMode(bool advanced);
    void setAllowUnload(bool allow) { allowUnload_ = allow; }
    // True when the dialog was last left with OK.
    bool Result() const { return result_; }

    // "Temperature Sensor Detected": ticked or cleared, never editable.
    void showSensorDetected(bool found);

    // Where a refused entry's messages go, with the name of its box; a
    // message box when not set (the web page collects them instead).
    std::function<void(const QString& box, const QString& message)> onRefusal;
    // Lists the serial devices attached now in the picker: each time the
    // dialog is filled to be shown, not when the start-up loads it unseen
    // (listing the system's serial ports takes milliseconds).
    void refreshDevices();
    // A serial device chosen in the picker for the selected port; written
    // to the port map by OK.
    std::optional<QString> chosenDevice;
    // The devices attached, as the list shows them after its first entry.
    QStringList devices_;
    // Reset Position was pressed since a flow last cleared this.
    bool positionReset = false;

    // Before each showing: where the person left the dialog last in this
    // run, or centred on owner (the hand box) the first time. A message box
    // between two showings does not move it.
    void placeOver(const ui::Place& owner);
    // After each showing: keeps where it stands now for the next one.
    void rememberPlace();

private:
    void Load();
    void showTempCur(double temperature);
    void wireHandlers();
    void UpdateDependentControls();
    void enableTemperatureGroup(bool enabled);
    void selectStoredPort();
    void showPortDevice();
    QString keepEntry() const;
    void chooseDevice();
    void resetPosition();
    void ok();
    void cancel();
    void close();
    double read(setup::Field field, ui::TextBox& box);
    double apply(const setup::FieldRead& read, ui::TextBox& box);

    DriverContext& ctx_;
    std::unique_ptr<setup::SetupForm> form_;
    double tempCurValue_ = std::numeric_limits<double>::quiet_NaN();
    QString tempCurText_;
    bool result_ = false;
    bool allowUnload_ = false;
    bool advancedMode_ = false;
    std::optional<std::pair<int, int>> lastPlace_;  // left and top, twips
};
