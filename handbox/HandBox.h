// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DeviceView.h"
#include "core/Text.h"
#include "handbox/CompensationPanel.h"
#include "handbox/HandBoxForm.h"
#include "handbox/StoredPositions.h"

#include <functional>
#include <limits>

class DriverContext;
class frmSetup;

// What the hand box asks of the program that owns the windows.
class HandBoxOwner {
public:
    virtual ~HandBoxOwner() = default;
    // Opens the traffic window, or shows it again when it is open.
    virtual void showTrafficWindow() = 0;
    virtual void closeTrafficWindow() = 0;
    // Stops the poll timer, saves the state and closes the port.
    virtual void shutDownDriver() = 0;
    // The Setup button's flow: the setup dialog, and its values applied.
    virtual void runHandBoxSetup() = 0;
};

// The hand box: the driver's main window. It shows position and
// temperature, lets a person move the focuser by hand, and hosts the poll
// timer. Other parts of the driver drive it through its public properties;
// the device and the clients through DeviceView.
class frmHandBoxT : public handbox::HandBoxForm, public DeviceView {
    Q_OBJECT
public:
    frmHandBoxT(DriverContext& ctx, frmSetup& setup, HandBoxOwner& owner);

    // Public properties.
    void setPosition(qint32 position);
    void setTemp(double temperature);
    void setTempComp(int checkValue);
    void setAllowTempComp(int checkValue);
    // Which move button is held: 1 for In and both continuous buttons, 2 for Out.
    qint16 BtnState1() const { return m_iHeldButton; }
    // The button code for this poll tick; consumes the one-shot codes of In and Out.
    qint16 ButtonState() { return qint16(takeButtonCode()); }
    void setManStepSize(qint32 steps);
    // The window is widened to show the stored positions and the panel.
    bool AdvancedMode() const { return positions_.AdvancedMode(); }

    // Procedures other parts run on the window.
    void RefreshHandBox();
    void EnableDeviceFeatures();
    void DisableDeviceFeatures();
    void UpdateTempControls();
    void Form_Load();
    void Form_Unload();

    void setMoveButtonsEnabled(bool enabled);
    // Steps per second for a step time, in the "0000." form.
    void showStepsPerSecond(int stepTime);

    // DeviceView
    // Run on every poll tick: inline, so that a position shown already costs a compare.
    void showPosition(qint32 position) override {
        if (!showsPosition(position)) setPosition(position);
    }
    void showTemperature(double temperature) override { setTemp(temperature); }
    void showConnected() override;
    void showDisconnected() override;
    void showDravo2Features(bool present) override;
    void showStoredPosition(int slot) override { positions_.showStoredPosition(slot); }
    void showDescription(int slot, const QString& text) override { positions_.showDescription(slot, text); }
    void showCompensationValues() override { compensation_.showValues(); }
    void showCompensationAveraging() override { compensation_.showAveraging(); }
    void showLastCompTemperature() override { compensation_.showLastCompTemperature(); }
    void showSensorFound(bool found) override;
    void showHostCompensation(bool on) override;
    void showSensorChoice(bool sensorPresent) override;
    void setHostCompensationAllowed(bool allowed) override { AllowTempCompCB.setChecked(allowed); }
    void showTemperatureUnit(bool centigrade) override;
    void showStepTimeSent(qint32 stepTime) override;
    void releaseToUser(bool deviceModes) override;
    bool pollTimerEnabled() const override { return timer.enabled(); }
    void setPollTimerEnabled(bool enabled) override { timer.setEnabled(enabled); }
    bool moveButtonHeld() const override { return BtnState1() != 0; }
    ButtonCode takeButtonCode() override;
    bool compensationPanelLive() const override { return Comp_Timer_Value.enabled(); }
    void closeDriver() override { Form_Unload(); }
    void clientHalted() override { releaseMoveButton(); }

    // Runs after the window has been unloaded (the driver is shut down).
    std::function<void()> onUnloaded;
    bool unloadedAlready() const { return unloaded_; }

private:
    void wireHandlers();
    void unload();
    void closeClicked();
    QString closeQuestionText() const;
    // PositionTF shows the text made for this position (not one other code set).
    bool showsPosition(qint32 position) const {
        return position == shownPosition_ && text::sameCharacters(PositionTF.caption(), shownPositionText_);
    }
    void pressMoveButton(const ui::Button& button, qint16 held, ButtonCode code);
    void releaseMoveButton();
    void manStepSizeChanged();
    void refuseStepSize(const QString& message);
    void speedChanged();
    void fastModeClicked();
    void connectClicked();
    void tempCompClicked();
    void allowTempCompClicked();
    void setPanelInputsEnabled(bool enabled);
    void setDeviceFeaturesEnabled(bool enabled);
    void showNoDravo2Features();

    // What TempTF shows: a reading and its value, or none.
    struct ShownTemperature {
        bool reading = false;
        double value = 0;
        bool operator==(const ShownTemperature&) const = default;
    };
    void showTemperatureText(const ShownTemperature& shown);
    ShownTemperature shownTemperature_{false, -1};
    qint32 shownPosition_ = std::numeric_limits<qint32>::min();
    QString shownPositionText_;

    DriverContext& ctx_;
    frmSetup& setup_;
    HandBoxOwner& owner_;
    handbox::StoredPositions positions_;
    handbox::CompensationPanel compensation_;
    // The move button held, whose release lets go.
    const ui::Button* pressedButton_ = nullptr;
    qint16 m_iHeldButton = 0;
    ButtonCode m_iButtonCode = ButtonCode::None;
    bool m_bFirstPoll = false;
    bool unloaded_ = false;
};
