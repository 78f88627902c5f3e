// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// What a hand-box move button asks of a poll tick, by the original's codes.
enum class ButtonCode : qint16 { None = 0, In = 1, Out = 2, ContinuousIn = 3, ContinuousOut = 4 };

// What the device code and the client objects show a person, and the little
// they read back from the windows. Declared below the windows, which
// implement it, so that the device never knows a window.
class DeviceView {
public:
    virtual ~DeviceView() = default;

    virtual void showPosition(qint32 position) = 0;
    virtual void showTemperature(double temperature) = 0;
    // The link is up: the Connect box ticked and locked, the manual controls live.
    virtual void showConnected() = 0;
    // The driver itself dropped the link or gave up connecting: the Connect
    // box is cleared without running its click handling, so the link stays
    // down until a person ticks it again.
    virtual void showDisconnected() = 0;
    // Whether the controller is a Dravo2 with stored positions and its own compensation.
    virtual void showDravo2Features(bool present) = 0;
    // A Dravo2's values as the state now holds them (see Dravo2Values).
    virtual void showStoredPosition(int slot) = 0;
    // A client described a stored position; the text is stored already.
    virtual void showDescription(int slot, const QString& text) = 0;
    virtual void showCompensationValues() = 0;
    virtual void showCompensationAveraging() = 0;
    virtual void showLastCompTemperature() = 0;
    virtual void showSensorFound(bool found) = 0;
    // A client switched host compensation on or off: both boxes follow.
    virtual void showHostCompensation(bool on) = 0;
    // The setup dialog's sensor box decides whether host compensation can
    // be chosen, and its compensation box whether it is allowed.
    virtual void showSensorChoice(bool sensorPresent) = 0;
    virtual void setHostCompensationAllowed(bool allowed) = 0;
    virtual void showTemperatureUnit(bool centigrade) = 0;
    // A changed step time has just been sent to the controller.
    virtual void showStepTimeSent(qint32 stepTime) = 0;
    // A client lets go: the manual controls are the person's again. With
    // deviceModes, the controller's compensation modes become choosable too.
    virtual void releaseToUser(bool deviceModes) = 0;

    // Switched through device/PollTimer alone.
    virtual bool pollTimerEnabled() const = 0;
    virtual void setPollTimerEnabled(bool enabled) = 0;
    // A person holds a move button.
    virtual bool moveButtonHeld() const = 0;
    // The button code for this poll tick; taking it consumes the one-shot
    // codes of In and Out.
    virtual ButtonCode takeButtonCode() = 0;
    // The controller's compensation panel is live: the poll cycle reads the
    // temperature of its last compensation move too.
    virtual bool compensationPanelLive() const = 0;

    // The driver ends as when the person closes the hand box.
    virtual void closeDriver() = 0;
    // A client halted (Alpaca's halt, INDI's abort): a held move button lets
    // go, as when the person lets go, and the motor stops until a button is
    // pressed again.
    virtual void clientHalted() = 0;
};
