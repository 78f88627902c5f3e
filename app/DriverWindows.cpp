// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DriverWindows.h"

#include "app/SetupFlows.h"
#include "app/Startup.h"
#include "app/WindowPlacement.h"
#include "core/DriverContext.h"
#include "device/Gate.h"
#include "device/MoveEngine.h"

namespace {

constexpr int kTrafficTextOffset = 1425;  // twips above and around the trace box

}  // namespace

DriverWindows::DriverWindows(DriverContext& ctx, bool headless) : ctx_(ctx), headless_(headless), setup_(ctx) {
    ctx_.setupAccess = this;
    // A setup applied under a running motor would change its settings and
    // counter mid-move.
    ctx_.gate.setMotorDriven([&ctx] { return MoveUnderWay(ctx); });
}

DriverWindows::~DriverWindows() {
    ctx_.gate.setMotorDriven(nullptr);
    ctx_.deviceView = nullptr;
    ctx_.traceSink = nullptr;
    ctx_.setupAccess = nullptr;
}

frmHandBoxT& DriverWindows::createHandBox() {
    handBox = std::make_unique<frmHandBoxT>(ctx_, setup_, *this);
    ctx_.deviceView = handBox.get();
    return *handBox;
}

void DriverWindows::showTrafficWindow() {
    if (!traffic_) {
        traffic_ = std::make_unique<frmShowT>(ctx_.runtime);
        traffic_->onClosed = [this] { closeTrafficWindow(); };
        ctx_.traceSink = traffic_.get();
        ctx_.formCreated(*traffic_);
        traffic_->setTextOffset(kTrafficTextOffset);
        // The window system left it with its bottom off the screen.
        if (handBox)
            traffic_->setPlace(besideWithinScreen(handBox->place(), traffic_->place(), ctx_.runtime.screenArea()));
    }
    traffic_->setVisible(true);
}

void DriverWindows::closeTrafficWindow() {
    ctx_.traceSink = nullptr;
    traffic_.reset();
}

void DriverWindows::shutDownDriver() {
    ShutdownDriver(ctx_, *this);
}

// Clicked during a move, the dialog opens once the motor is at rest.
void DriverWindows::runHandBoxSetup() {
    ctx_.gate.admit(Gate::Access::AtRest, [this] { HandBoxSetup(ctx_, *this); });
}

SetupSheet DriverWindows::webSetup() {
    return WebSetup(ctx_, *this);
}

SetupSheet DriverWindows::submitWebSetup(const QHash<QString, QString>& posted, bool resetPosition) {
    return SubmitWebSetup(ctx_, *this, posted, resetPosition);
}

bool DriverWindows::runClientSetup() {
    if (headless_ || !handBox) return false;
    RunSetupDialog(ctx_, *this);
    return true;
}
