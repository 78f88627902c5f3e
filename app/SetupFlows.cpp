// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SetupFlows.h"

#include "app/DriverWindows.h"
#include "app/Startup.h"
#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "core/Text.h"
#include "device/Exchange.h"
#include "device/MotorSettings.h"
#include "device/PollTimer.h"
#include "device/Protocol.h"
#include "device/Temperature.h"
#include "platform/Desktop.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"
#include "setup/WebForm.h"

#include <QScopeGuard>

#include <exception>

namespace {

// The web page works as the hand box's flow does, with the hand box left
// on screen.
enum class Flow { HandBox, Client, Web };

// The client flow's own first-time defaults, in the order written.
void writeClientDefaults(DriverContext& ctx) {
    using namespace setting;
    using settings::write;
    const QString noDescription = QStringLiteral("No description");
    write(ctx, RegVer, kSettingsVersion);
    write(ctx, Absolute, true);
    write(ctx, Synchronous, false);
    write(ctx, Centigrade, false);
    write(ctx, Reverse, false);
    write(ctx, HalfStep, false);
    write(ctx, FullTorque, false);
    write(ctx, CoilsOff, true);
    write(ctx, MaxStep, 36000);
    write(ctx, ManMaxStep, 5);
    write(ctx, StepTime, 50);
    write(ctx, PhaseSelect, 0);
    write(ctx, StepTimeOff, 10);
    write(ctx, FastModeDelay, 10);
    write(ctx, FastMode, true);
    write(ctx, Position, 20000);
    write(ctx, StepSize, 10.0);
    write(ctx, Temp, 5.0);
    write(ctx, MaxInc, 999);
    write(ctx, AlwaysOnTop, true);
    write(ctx, Left, 100);
    write(ctx, Top, 100);
    write(ctx, AdvancedSetup, false);
    write(ctx, CanTemp, true);
    write(ctx, CanStepSize, true);
    write(ctx, CanHalt, false);
    write(ctx, TempMax, 5.0);
    write(ctx, TempAvgCnt, 60);
    write(ctx, BacklashComp, 5);
    write(ctx, BacklashDir, true);
    write(ctx, TempSteps, 10);
    write(ctx, ComPort, QStringLiteral("2"));
    write(ctx, PhaseSelect, 0);
    for (const auto& key : DescriptionPosition) write(ctx, key, noDescription);
}

void loadDescriptions(DriverContext& ctx, frmHandBoxT& hb) {
    const auto boxes = hb.descriptionBoxes();
    for (int slot = 0; slot < int(boxes.size()); ++slot)
        boxes[slot]->setText(settings::read(ctx, setting::DescriptionPosition[slot]));
}

// The order matters: every box change runs the dialog's own handlers.
void fill(DriverContext& ctx, DriverWindows& windows, Flow flow) {
    const DriverState& s = ctx.state;
    frmSetup& dlg = windows.setupDialog();
    frmHandBoxT& hb = *windows.handBox;
    dlg.setAllowUnload(false);
    dlg.setAdvancedMode(s.g_bAdvancedSetup);
    dlg.refreshDevices();
    dlg.setMaxStep(s.g_lMaxStep);
    dlg.setStepTime(s.g_lStepTime);
    dlg.setPhaseSelect(s.g_lPhaseSelect);
    dlg.setStepTimeOff(s.g_lStepTimeOff);
    dlg.setFastModeDelay(s.g_lFastModeDelay);
    dlg.setStepSize(s.g_dStepSize);
    dlg.setMaxInc(s.g_lMaxInc);
    dlg.setSynchronous(s.g_bSynchronous);
    dlg.setAbsolute(s.g_bAbsolute);
    dlg.setCentigrade(s.g_bCentigrade);
    dlg.setReverse(s.g_bReverse);
    dlg.setHalfStep(s.g_bHalfStep);
    dlg.setFullTorque(s.g_bFullTorque);
    dlg.setCoilsOff(s.g_bCoilsOff);

    setup::SetupForm& f = dlg.form();
    f.chkAlwaysTop.setChecked(s.g_bAlwaysOnTop);
    f.chkCanTempComp.setChecked(s.g_bAllowTempComp);
    if (flow != Flow::Client) {
        f.chkCanTemp.setChecked(s.g_bCanTemp);
        f.chkCanTemp.setEnabled(false);
    }
    f.chkCanStepSize.setChecked(s.g_bCanStepSize);
    f.chkCanHalt.setChecked(s.g_bCanHalt);
    f.chkBacklashDir.setChecked(s.g_bBacklashDir);

    dlg.setTempCur(s.g_dTemperature);
    dlg.setTempMax(s.g_dTempMax);
    dlg.setTempAvgCnt(s.g_lTempAvgCnt);
    dlg.setBacklashComp(s.g_lBacklashComp);
    dlg.setTempSteps(s.g_lTempSteps);

    hb.sldFocusRate.setMax(s.g_lMaxInc);
    if (flow != Flow::Client) hb.FastMode.setChecked(s.g_bFastMode);
    if (flow != Flow::Web) hb.setVisible(false);
    ctx.desktop.setTopMost(f, true);
}

bool refused(double value) {
    return value == setup::kRefused;
}

// Reads the dialog back into the state and the settings, in order; a
// refused value stops the pass with what came before it applied. True
// when every value passed.
bool readBack(DriverContext& ctx, DriverWindows& windows, Flow flow) {
    using namespace setting;
    using settings::write;
    DriverState& s = ctx.state;
    frmSetup& dlg = windows.setupDialog();

    const qint32 maxStep = dlg.MaxStep();
    if (refused(maxStep)) return false;
    write(ctx, MaxStep, s.g_lMaxStep = maxStep);
    const qint32 stepTime = dlg.StepTime();
    if (refused(stepTime)) return false;
    write(ctx, StepTime, s.g_lStepTime = stepTime);
    const qint32 phase = dlg.phaseSelect();
    if (refused(phase)) return false;
    write(ctx, PhaseSelect, s.g_lPhaseSelect = phase);
    const double stepTimeOff = dlg.StepTimeOff();
    if (refused(stepTimeOff)) return false;
    write(ctx, StepTimeOff, s.g_lStepTimeOff = qint32(text::roundHalfEven(stepTimeOff)));
    const double fastModeDelay = dlg.FastModeDelay();
    if (refused(fastModeDelay)) return false;
    write(ctx, FastModeDelay, s.g_lFastModeDelay = qint32(text::roundHalfEven(fastModeDelay)));
    const double stepSize = dlg.StepSize();
    if (refused(stepSize)) return false;
    write(ctx, StepSize, s.g_dStepSize = stepSize);
    const qint32 maxInc = dlg.MaxInc();
    if (refused(maxInc)) return false;
    write(ctx, MaxInc, s.g_lMaxInc = maxInc);

    write(ctx, Absolute, s.g_bAbsolute = dlg.Absolute());
    write(ctx, Synchronous, s.g_bSynchronous = dlg.Synchronous());
    write(ctx, Centigrade, s.g_bCentigrade = dlg.Centigrade());
    write(ctx, Reverse, s.g_bReverse = dlg.Reverse());
    write(ctx, HalfStep, s.g_bHalfStep = dlg.HalfStep());
    write(ctx, FullTorque, s.g_bFullTorque = dlg.FullTorque());
    write(ctx, CoilsOff, s.g_bCoilsOff = dlg.CoilsOff());
    setup::SetupForm& f = dlg.form();
    write(ctx, AlwaysOnTop, s.g_bAlwaysOnTop = f.chkAlwaysTop.checked());
    write(ctx, AdvancedSetup, s.g_bAdvancedSetup = dlg.AdvancedMode());
    s.g_bAllowTempComp = f.chkCanTempComp.checked();
    if (flow != Flow::Client) s.g_bCanTemp = f.chkCanTemp.checked();
    write(ctx, CanTemp, s.g_bCanTemp);
    write(ctx, CanStepSize, s.g_bCanStepSize = f.chkCanStepSize.checked());
    write(ctx, CanHalt, s.g_bCanHalt = f.chkCanHalt.checked());
    write(ctx, BacklashDir, s.g_bBacklashDir = f.chkBacklashDir.checked());

    const double tempMax = dlg.TempMax();
    if (refused(tempMax)) return false;
    write(ctx, TempMax, s.g_dTempMax = tempMax);
    const qint32 tempAvgCnt = dlg.TempAvgCnt();
    if (refused(tempAvgCnt)) return false;
    write(ctx, TempAvgCnt, s.g_lTempAvgCnt = tempAvgCnt);
    s.g_dTempAvgCnt = tempAvgCnt;
    const qint32 backlash = dlg.BacklashComp();
    if (refused(backlash)) return false;
    write(ctx, BacklashComp, s.g_lBacklashComp = backlash);
    const qint32 tempSteps = dlg.TempSteps();
    if (refused(tempSteps)) return false;
    write(ctx, TempSteps, s.g_lTempSteps = tempSteps);
    s.g_dTemp = dlg.TempCur();
    windows.handBox->RefreshHandBox();
    return true;
}

// Cancelled or not, the controller gets the settings as they now stand.
void finish(DriverContext& ctx, DriverWindows& windows, Flow flow) {
    DriverState& s = ctx.state;
    frmSetup& dlg = windows.setupDialog();
    frmHandBoxT& hb = *windows.handBox;
    dlg.setAllowUnload(true);
    if (flow != Flow::Client) ReadTemperature(ctx);
    if (ctx.serial.connected()) {
        sendMotorSettings(ctx);
        // The client flow reloaded the stored position, which may be older
        // than the controller's own counter: only a reset one is sent.
        if (flow != Flow::Client || dlg.positionReset) sendNamed(ctx, protocol::setPosition(s.g_lPosition));
    }
    ctx.desktop.setTopMost(hb, s.g_bAlwaysOnTop);
    hb.setVisible(true);
}

void run(DriverContext& ctx, DriverWindows& windows, Flow flow) {
    frmSetup& dlg = windows.setupDialog();
    dlg.positionReset = false;
    fill(ctx, windows, flow);
    for (;;) {
        dlg.placeOver(windows.handBox->place());
        ctx.runtime.showModal(dlg.form());
        dlg.rememberPlace();
        if (!dlg.Result() || readBack(ctx, windows, flow)) break;
    }
    finish(ctx, windows, flow);
}

const QString kDesktopDialogOpen =
    QStringLiteral("The setup dialog is open on the driver's desktop; close it there first.");

}  // namespace

void HandBoxSetup(DriverContext& ctx, DriverWindows& windows) {
    const PollTimerPause pause(ctx, PollTimerPause::Then::Resume);
    run(ctx, windows, Flow::HandBox);
}

void RunSetupDialog(DriverContext& ctx, DriverWindows& windows) {
    const PollTimerPause pause(ctx, PollTimerPause::Then::Resume);
    if (!BringSettingsVersionUp(ctx)) {
        KeepSettingsBeforeReset(ctx);
        writeClientDefaults(ctx);
    }
    ReloadSettings(ctx);
    LoadDescriptionsOrFallBack(ctx, QStringLiteral("No description"), [&] { loadDescriptions(ctx, *windows.handBox); });
    run(ctx, windows, Flow::Client);
}

SetupSheet WebSetup(DriverContext& ctx, DriverWindows& windows) {
    frmSetup& dlg = windows.setupDialog();
    SetupSheet sheet;
    if (dlg.loaded() && dlg.form().visible()) {
        sheet.notice = kDesktopDialogOpen;
    } else {
        fill(ctx, windows, Flow::Web);
        dlg.setAllowUnload(true);
    }
    sheet.fields = setup::describeForm(dlg.form());
    return sheet;
}

SetupSheet SubmitWebSetup(DriverContext& ctx, DriverWindows& windows, const QHash<QString, QString>& posted,
                          bool resetPosition) {
    frmSetup& dlg = windows.setupDialog();
    if (dlg.loaded() && dlg.form().visible()) {
        SetupSheet sheet{setup::describeForm(dlg.form()), false, kDesktopDialogOpen};
        return sheet;
    }
    QHash<QString, QStringList> messages;
    dlg.onRefusal = [&messages](const QString& box, const QString& text) { messages[box] << text; };
    const auto done = qScopeGuard([&dlg] { dlg.onRefusal = nullptr; });
    const PollTimerPause pause(ctx, PollTimerPause::Then::Resume);
    dlg.positionReset = false;
    fill(ctx, windows, Flow::Web);
    setup::SetupForm& f = dlg.form();
    setup::applyPosted(f, posted);
    if (resetPosition) f.cmdResetPos.click();
    f.cmdOK.click();
    SetupSheet sheet;
    sheet.applied = readBack(ctx, windows, Flow::Web);
    if (sheet.applied)
        finish(ctx, windows, Flow::Web);
    else
        dlg.setAllowUnload(true);
    sheet.fields = setup::describeForm(f, messages);
    return sheet;
}
