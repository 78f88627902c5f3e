// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SetupAccess.h"
#include "handbox/HandBox.h"
#include "setup/SetupDialog.h"
#include "traffic/TrafficWindow.h"

#include <memory>

class DriverContext;

// The windows of the driver process: the setup dialog object, the hand box
// and, while it is open, the traffic window. The hand box is the device's
// view and the traffic window its trace sink. Headless, the windows exist
// but are never shown, so no setup dialog is run for a client.
class DriverWindows : public HandBoxOwner, public SetupAccess {
public:
    explicit DriverWindows(DriverContext& ctx, bool headless = false);
    ~DriverWindows() override;
    DriverWindows(const DriverWindows&) = delete;
    DriverWindows& operator=(const DriverWindows&) = delete;

    // The setup dialog object; its window may be unloaded and loaded again.
    frmSetup& setupDialog() { return setup_; }
    // Made by start-up and held for the process's life.
    frmHandBoxT& createHandBox();
    std::unique_ptr<frmHandBoxT> handBox;
    // Null while the traffic window is closed.
    frmShowT* trafficWindow() { return traffic_.get(); }

    void showTrafficWindow() override;
    void closeTrafficWindow() override;
    void shutDownDriver() override;
    void runHandBoxSetup() override;
    bool runClientSetup() override;
    SetupSheet webSetup() override;
    SetupSheet submitWebSetup(const QHash<QString, QString>& posted, bool resetPosition) override;

private:
    DriverContext& ctx_;
    bool headless_;
    frmSetup setup_;
    std::unique_ptr<frmShowT> traffic_;
};
