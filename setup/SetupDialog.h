#pragma once

#include "setup/SetupForm.h"

#include <QtGlobal>

#include <memory>

class DriverContext;

// The setup dialog object. It lives from its first use to the end of the
// process; its window is loaded on first use and may be unloaded, after
// which the next use builds it again from its design.
class frmSetup {
public:
    explicit frmSetup(DriverContext& ctx);
    ~frmSetup();

    // The dialog's window, loaded first when needed.
    setup::SetupForm& form();
    bool loaded() const { return form_ != nullptr; }
    void unload();

    // Properties other parts of the driver set.
    void setTempCur(double temperature);
    void setStepTime(qint32 stepTime);
    // "Temperature Sensor Detected": ticked or cleared, never editable.
    void showSensorDetected(bool found);

private:
    void Load();

    DriverContext& ctx_;
    std::unique_ptr<setup::SetupForm> form_;
};
