#pragma once

#include "handbox/HandBoxForm.h"

#include <functional>

class DriverContext;

// The hand box: the driver's main window. It shows position and
// temperature, lets a person move the focuser by hand, and hosts the poll
// timer. Other parts of the driver drive it through its public properties.
class frmHandBoxT : public handbox::HandBoxForm {
    Q_OBJECT
public:
    explicit frmHandBoxT(DriverContext& ctx);

    // Public properties.
    void setPosition(qint32 position);
    void setTemp(double temperature);
    void setTempComp(int checkValue);
    void setAllowTempComp(int checkValue);
    // Which move button is held: 1 for In and both continuous buttons, 2 for Out.
    qint16 BtnState1() const { return m_iHeldButton; }
    // The button code for this poll tick; consumes the one-shot codes of In and Out.
    qint16 ButtonState();
    void setManStepSize(qint32 steps);

    // Procedures other parts run on the window.
    void RefreshHandBox();
    void EnableDeviceFeatures();
    void DisableDeviceFeatures();
    void UpdateTempControls();
    void Form_Load();
    void Form_Unload();

    // Connection states shown by the window.
    void showConnected();
    void showDravo2Features();
    void showNoDravo2Features();
    // The driver itself clears the Connect box after a failed or dropped
    // link; the box's click handling does not run, so the link stays down
    // until a person ticks it again.
    void clearConnectBox();
    void setMoveButtonsEnabled(bool enabled);
    // Steps per second for a step time, in the "0000." form.
    void showStepsPerSecond(int stepTime);
    // Gives the manual controls back to the person when a client lets go.
    void releaseToUser();

    // The controller's compensation panel, as read back from the controller.
    void checkCompModeFromStateBox();
    void markCompValuesSaved();

    // Runs after the window has been unloaded (the driver is shut down).
    std::function<void()> onUnloaded;
    bool unloadedAlready() const { return unloaded_; }

private:
    void wireHandlers();
    void pressMoveButton(qint16 held, qint16 code);
    void releaseMoveButton();
    void manStepSizeChanged();
    void refuseStepSize(const QString& message);
    void speedChanged();
    void fastModeClicked();
    void connectClicked();
    void trafficClicked();
    void tempCompClicked();
    void allowTempCompClicked();
    void setPanelInputsEnabled(bool enabled);
    void setDeviceFeaturesEnabled(bool enabled);

    DriverContext& ctx_;
    qint16 m_iHeldButton = 0;
    qint16 m_iButtonCode = 0;
    bool m_bFirstPoll = false;
    bool unloaded_ = false;
};
