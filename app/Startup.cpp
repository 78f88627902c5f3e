// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "app/DriverWindows.h"
#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "device/MoveEngine.h"
#include "device/PollCycle.h"
#include "device/PollTimer.h"
#include "device/Temperature.h"
#include "handbox/HandBox.h"
#include "platform/Desktop.h"
#include "platform/Profile.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"
#include "setup/SetupDialog.h"

#include <cmath>
#include <stdexcept>

namespace {

constexpr int kPollIntervalMs = 10;
constexpr int kSafeScreenEdge = 100;  // pixels; where a window placed off screen goes

// The start-up's trail of boxes, each waiting for OK before the next step.
void trail(DriverContext& ctx, const QString& text) {
    ctx.message(text, MessageKind::Trail);
}

void loadDescriptions(DriverContext& ctx, frmHandBoxT& hb) {
    trail(ctx, "VARNO DRAVO loadfrmhandbox");
    trail(ctx, "VARNO DRAVO Init loading descriptions");
    const auto boxes = hb.descriptionBoxes();
    for (int slot = 0; slot < int(boxes.size()); ++slot) {
        const QString description = settings::read(ctx, setting::DescriptionPosition[slot]);
        if (slot == 0) trail(ctx, "VARNO DRAVO Read Pos0 returned <" + description + ">");
        boxes[slot]->setText(description);
        if (slot == 0) trail(ctx, "VARNO DRAVO assigned Pos0 ");
    }
    trail(ctx, "VARNO DRAVO assigned all Pos text ");
}

// Puts the window at the stored place; an edge off the left or top of the
// screen comes back to 100 pixels.
void placeHandBox(DriverContext& ctx, frmHandBoxT& hb) {
    const double tpp = ctx.runtime.twipsPerPixel();
    qint32 left = settings::read(ctx, setting::Left);
    qint32 top = settings::read(ctx, setting::Top);
    hb.move(int(left * tpp), int(top * tpp));
    trail(ctx, "VARNO DRAVO checking screen position");
    if (left < 0) {
        left = kSafeScreenEdge;
        settings::write(ctx, setting::Left, left);
    }
    if (top < 0) {
        top = kSafeScreenEdge;
        settings::write(ctx, setting::Top, top);
    }
    hb.move(int(left * tpp), int(top * tpp));
}

void initHandBoxData(DriverContext& ctx, frmHandBoxT& hb) {
    DriverState& s = ctx.state;
    hb.setManStepSize(s.g_lManMaxStep);
    s.g_bTempCompActive = s.g_bAllowTempComp;
    hb.AllowTempCompCB.setChecked(s.g_bAllowTempComp);
    hb.FastMode.setChecked(s.g_bFastMode);
}

}  // namespace

void Main(DriverContext& ctx, DriverWindows& windows, bool standalone) {
    DriverState& s = ctx.state;
    if (settings::read(ctx, setting::QuietStart)) ctx.quietStart = true;
    trail(ctx, "VARNO DRAVO entered Main");
    trail(ctx, "VARNO DRAVO Init 1");
    frmHandBoxT& hb = windows.createHandBox();
    ctx.formCreated(hb);
    hb.timer.onTimer = [&ctx] { PollTimerTick(ctx); };
    ctx.runtime.attachTimer(hb.timer);
    hb.Form_Load();
    trail(ctx, "VARNO DRAVO Init 2");
    ctx.profile.setDeviceType("Focuser");
    s.g_bStandalone = standalone;
    s.g_iUserCount = 0;
    trail(ctx, "VARNO DRAVO Init 2");
    s.g_bLinked = s.g_bTempComp = s.g_bTempCompActive = false;
    s.g_lLastMoveDelta = 0;
    s.g_iPollCount = 0;
    trail(ctx, "VARNO DRAVO calling self REG");
    ctx.profile.registerDriver(kDriverId, kDriverDescription);
    trail(ctx, "VARNO DRAVO Init Checking ASCOM profile");
    CheckSettingsVersion(ctx);
    trail(ctx, "VARNO DRAVO loading from ASCOM profile");
    LoadSettings(ctx);
    LoadDescriptionsOrFallBack(ctx, QStringLiteral("Enter position description"), [&] { loadDescriptions(ctx, hb); });

    trail(ctx, "VARNO DRAVO about to set StepsSecond to " + QString::number(s.g_lStepTime));
    hb.showStepsPerSecond(s.g_lStepTime);
    trail(ctx, "VARNO DRAVO about to set slider");
    hb.SliderSpeed.setValue(s.g_lStepTime);
    trail(ctx, "VARNO DRAVO disabling dependencies");
    hb.DisableDeviceFeatures();
    trail(ctx, "VARNO DRAVO loading frmSetup");
    windows.setupDialog().form();
    trail(ctx, "VARNO DRAVO initing handbox data");
    initHandBoxData(ctx, hb);
    trail(ctx, "VARNO DRAVO load frmsetup 2");
    windows.setupDialog().form();
    trail(ctx, "VARNO DRAVO loadfrmhandbox");
    hb.setMoveButtonsEnabled(false);
    trail(ctx, "VARNO DRAVO setting dependencies");
    hb.RefreshHandBox();
    placeHandBox(ctx, hb);
    trail(ctx, "VARNO DRAVO checking run state");
    hb.setWindowState(s.g_bStandalone ? ui::WindowState::Normal : ui::WindowState::Minimized);

    s.g_lTempIndex = 1;
    s.g_dTempAvgCnt = s.g_lTempAvgCnt;
    s.g_dTemperature = 0;
    trail(ctx, "VARNO DRAVO priming temps");
    ReadTemperature(ctx);
    trail(ctx, "VARNO DRAVO handbox show");
    // The load handling placed the window before the settings were read.
    ctx.desktop.setTopMost(hb, s.g_bAlwaysOnTop);
    hb.setVisible(true);
    hb.setMoveButtonsEnabled(false);
    hb.setManStepSize(s.g_lManMaxStep);
    hb.FastMode.setChecked(s.g_bFastMode);
    hb.timer.setInterval(kPollIntervalMs);
    trail(ctx, "VARNO DRAVO starting timer");
    StartPollTimer(ctx);
    trail(ctx, "VARNO DRAVO Done open");
}

void LoadDescriptionsOrFallBack(DriverContext& ctx, const QString& fallback, const std::function<void()>& load) {
    try {
        load();
    } catch (const std::exception&) {
        for (const auto& key : setting::DescriptionPosition) settings::write(ctx, key, fallback);
        load();
    }
}

void ShutdownDriver(DriverContext& ctx, DriverWindows& windows) {
    DriverState& s = ctx.state;
    frmHandBoxT& hb = *windows.handBox;
    s.g_bLinked = false;
    StopPollTimer(ctx);
    BringMotorToRest(ctx);
    settings::write(ctx, setting::Position, s.g_lPosition);
    settings::write(ctx, setting::Temp, s.g_dTemp);
    hb.setVisible(true);
    hb.setWindowState(ui::WindowState::Normal);
    const double tpp = ctx.runtime.twipsPerPixel();
    settings::write(ctx, setting::Left, qint64(std::trunc(hb.place().left / tpp)));
    settings::write(ctx, setting::Top, qint64(std::trunc(hb.place().top / tpp)));
    CloseSerialPort(ctx);
}

void CloseSerialPort(DriverContext& ctx) {
    if (ctx.serial.connected()) ctx.serial.clearBuffers();
    ctx.serial.setConnected(false);
}
