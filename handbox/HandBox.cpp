// SPDX-License-Identifier: GPL-3.0-or-later
#include "handbox/HandBox.h"

#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "core/Text.h"
#include "core/WebLinks.h"
#include "device/Connection.h"
#include "device/EventGuard.h"
#include "device/Gate.h"
#include "device/MotorSettings.h"
#include "device/MoveEngine.h"
#include "device/PersonStop.h"
#include "device/Protocol.h"
#include "device/Temperature.h"
#include "platform/Desktop.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"
#include "setup/SetupDialog.h"

#include <algorithm>

namespace {

constexpr int kMaxManualSteps = 999;           // the move command's step count has three digits
constexpr double kStepsPerSecondScale = 1465;  // steps per second = 1465 / step time

}  // namespace

frmHandBoxT::frmHandBoxT(DriverContext& ctx, frmSetup& setup, HandBoxOwner& owner)
    : ctx_(ctx), setup_(setup), owner_(owner), positions_(ctx, *this), compensation_(ctx, *this, setup) {
    wireHandlers();
}

// Every handler runs guarded: a failure (a settings file that cannot be
// written) is shown and the window goes on.
void frmHandBoxT::wireHandlers() {
    const auto on = [this](std::function<void()> work) { return guarded(ctx_, std::move(work)); };
    cmdIn.onPress = on([this] { pressMoveButton(cmdIn, 1, ButtonCode::In); });
    cmdOut.onPress = on([this] { pressMoveButton(cmdOut, 2, ButtonCode::Out); });
    ContIN.onPress = on([this] { pressMoveButton(ContIN, 1, ButtonCode::ContinuousIn); });
    ContOut.onPress = on([this] { pressMoveButton(ContOut, 1, ButtonCode::ContinuousOut); });
    // One mouse: a release lets go only of the button it belongs to (a
    // page's release of a button whose press another has replaced lets go
    // of nothing).
    for (ui::Button* b : {&cmdIn, &cmdOut, &ContIN, &ContOut})
        b->onRelease = on([this, b] {
            if (pressedButton_ == b) releaseMoveButton();
        });
    ManStepSize.onChange = on([this] { manStepSizeChanged(); });
    sldFocusRate.onChange = sldFocusRate.onClick = on([this] { setManStepSize(sldFocusRate.value()); });
    SliderSpeed.onChange = SliderSpeed.onClick = on([this] { speedChanged(); });
    FastMode.onClick = on([this] { fastModeClicked(); });
    ManualConnect.onClick = on([this] { connectClicked(); });
    cmdTraffic.onClick = on([this] { owner_.showTrafficWindow(); });
    cmdSetup.onClick = on([this] { owner_.runHandBoxSetup(); });
    TempCompCB.onClick = on([this] { tempCompClicked(); });
    AllowTempCompCB.onClick = on([this] { allowTempCompClicked(); });
    imgQuindale.onClick = on([this] {
        openWebPage(ctx_, WebPage::Maker);
        openWebPage(ctx_, WebPage::ControllerMaker);
    });
    picASCOM.onClick = on([this] { openWebPage(ctx_, WebPage::Ascom); });
    onCloseRequest = on([this] { closeClicked(); });
    closeQuestion = [this] { return closeQuestionText(); };
    onCloseConfirmed = [this] { Form_Unload(); };
    // Around the window's own controls: the person's Stop, as on the page.
    onEscapeKey = [this] { PersonStop(ctx_); };
}

// Closing ends the driver for its clients too: the person hears how many
// are linked and may keep the window open.
void frmHandBoxT::closeClicked() {
    const int linked = ctx_.linkedClients;
    if (linked > 0) {
        const QString clients = linked == 1 ? QStringLiteral("1 client is") : QString("%1 clients are").arg(linked);
        if (!ctx_.runtime.confirmBox(clients + " linked to the focuser. Closing the hand box ends the driver "
                                               "and the link. Close anyway?"))
            return;
    }
    Form_Unload();
}

// What a close ends, for a person who is not at the desk.
QString frmHandBoxT::closeQuestionText() const {
    QStringList ends{QStringLiteral("the driver")};
    const int linked = ctx_.linkedClients;
    if (linked == 1) ends << QStringLiteral("the link of 1 client");
    if (linked > 1) ends << QString("the links of %1 clients").arg(linked);
    if (MoveUnderWay(ctx_) || m_iHeldButton != 0) ends << QStringLiteral("the move under way");
    const QString last = ends.takeLast();
    const QString listed = ends.isEmpty() ? last : ends.join(QStringLiteral(", ")) + " and " + last;
    return "Closing the hand box ends " + listed + ". Close anyway?";
}

// Shown on every tick: the text is made only when the position changes, and
// given to the caption only then or when the caption no longer holds it (set
// by other code). What the caption holds then is kept, so that the next
// tick compares no text.
void frmHandBoxT::setPosition(qint32 position) {
    if (showsPosition(position)) return;
    if (position != shownPosition_) {
        shownPosition_ = position;
        shownPositionText_ = QString::number(position);
    }
    PositionTF.setCaption(shownPositionText_);
    shownPositionText_ = PositionTF.caption();
}

// Shown on every tick: the text is made only when what it shows changes.
void frmHandBoxT::setTemp(double temperature) {
    const bool reading = ctx_.state.g_bCanTemp && temperature != kNoReading && temperature != kNoSensor;
    const ShownTemperature shown{reading, reading ? temperature : 0};
    if (shown != shownTemperature_) showTemperatureText(shown);
    setup_.setTempCur(temperature);
}

// Out of line, so that the tick's setTemp makes no frame for the text it almost never makes.
[[gnu::noinline]] void frmHandBoxT::showTemperatureText(const ShownTemperature& shown) {
    TempTF.setCaption(shown.reading ? text::fixed(shown.value, 1, 1) : QStringLiteral("--.-"));
    shownTemperature_ = shown;
}

void frmHandBoxT::setTempComp(int checkValue) {
    TempCompCB.setValue(checkValue);
    UpdateTempControls();
}

void frmHandBoxT::setAllowTempComp(int checkValue) {
    AllowTempCompCB.setValue(checkValue);
    UpdateTempControls();
}

// The first tick after a press reads 0, so a quick click moves nothing;
// In and Out are delivered once per press, the continuous codes every tick.
ButtonCode frmHandBoxT::takeButtonCode() {
    if (m_bFirstPoll) {
        m_bFirstPoll = false;
        return ButtonCode::None;
    }
    const ButtonCode code = m_iHeldButton != 0 ? m_iButtonCode : ButtonCode::None;
    if (m_iButtonCode == ButtonCode::In || m_iButtonCode == ButtonCode::Out) m_iButtonCode = ButtonCode::None;
    return code;
}

void frmHandBoxT::pressMoveButton(const ui::Button& button, qint16 held, ButtonCode code) {
    pressedButton_ = &button;
    m_bFirstPoll = true;
    m_iHeldButton = held;
    m_iButtonCode = code;
}

void frmHandBoxT::releaseMoveButton() {
    pressedButton_ = nullptr;
    m_iHeldButton = 0;
    m_bFirstPoll = false;
}

void frmHandBoxT::manStepSizeChanged() {
    const QString entered = ManStepSize.text();
    if (entered.isEmpty()) return;
    if (entered == "0" || entered == "-") return refuseStepSize("Manual stepsize must be >0");
    const auto value = text::toReal(entered);
    if (!value) return refuseStepSize("Manual stepsize must be numeric and 1000 > StepSize >0");
    if (*value > kMaxManualSteps) return refuseStepSize("Manual stepsize must be < 1000");
    const auto steps = text::roundHalfEven(*value);
    // A pasted "-5" or "0.2" would make In move out, or not at all.
    if (steps < 1) return refuseStepSize("Manual stepsize must be >0");
    ctx_.state.g_lManMaxStep = static_cast<qint32>(steps);
    settings::write(ctx_, setting::ManMaxStep, steps);
}

void frmHandBoxT::refuseStepSize(const QString& message) {
    ctx_.message(message, MessageKind::Warning);
    ManStepSize.setText(QString::number(ctx_.state.g_lManMaxStep));
}

void frmHandBoxT::setManStepSize(qint32 steps) {
    ManStepSize.setText(QString::number(steps));
    DriverState& s = ctx_.state;
    s.g_lManMaxStep = text::toWhole(ManStepSize.text()).value_or(s.g_lManMaxStep);
    settings::write(ctx_, setting::ManMaxStep, s.g_lManMaxStep);
}

void frmHandBoxT::speedChanged() {
    DriverState& s = ctx_.state;
    if (!ctx_.serial.connected()) return;
    if (SliderSpeed.value() < s.g_lFastModeDelay) SliderSpeed.setValue(s.g_lFastModeDelay);
    s.g_lStepTime = SliderSpeed.value();
    sendStepTime(ctx_, s.g_lStepTime);
    settings::write(ctx_, setting::StepTime, s.g_lStepTime);
    setup_.setStepTime(s.g_lStepTime);
    showStepsPerSecond(SliderSpeed.value());
}

void frmHandBoxT::showStepsPerSecond(int stepTime) {
    StepsSecond.setText(stepTime == 0 ? QStringLiteral("----")
                                      : text::fixed(kStepsPerSecondScale / stepTime, 4, 0, true));
}

void frmHandBoxT::fastModeClicked() {
    ctx_.state.g_bFastMode = FastMode.checked();
    settings::write(ctx_, setting::FastMode, ctx_.state.g_bFastMode);
}

void frmHandBoxT::connectClicked() {
    if (ctx_.serial.connected()) return;
    ConnectDevice(ctx_);
}

void frmHandBoxT::tempCompClicked() {
    if (TempCompCB.value() == ui::CheckBox::Unchecked) ctx_.state.g_bTempComp = false;
    if (TempCompCB.value() == ui::CheckBox::Checked) ctx_.state.g_bTempComp = true;
    UpdateTempControls();
}

// Host compensation and the controller's own exclude each other.
void frmHandBoxT::allowTempCompClicked() {
    DriverState& s = ctx_.state;
    ui::CheckBox& setupBox = setup_.form().chkCanTempComp;
    if (CompAuto.checked() || CompManual.checked()) {
        ctx_.message(CompAuto.checked() ? "Device Temp Comp set to Auto" : "Device Temp Comp set to Manual");
        // Cleared without its click handling, which would refuse a second time.
        AllowTempCompCB.setValueQuietly(ui::CheckBox::Unchecked);
        setupBox.setChecked(false);
        return;
    }
    if (AllowTempCompCB.value() == ui::CheckBox::Unchecked) {
        s.g_bTempCompActive = s.g_bAllowTempComp = false;
        if (cmdPositions.enabled()) {
            setPanelInputsEnabled(true);
            EnableDeviceFeatures();
        }
        setupBox.setChecked(false);
    } else if (AllowTempCompCB.value() == ui::CheckBox::Checked) {
        s.g_bTempCompActive = s.g_bAllowTempComp = true;
        setupBox.setChecked(true);
        setPanelInputsEnabled(false);
        CompManual.setEnabled(false);
        DisableDeviceFeatures();
    }
    UpdateTempControls();
    ReadTemperature(ctx_);
}

void frmHandBoxT::setPanelInputsEnabled(bool enabled) {
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&Save_Temp_Comp, &Prime_For_Manual, &Comp_Temp_Value, &Comp_Move_Value,
                                             &Comp_Backlash_Value, &Comp_Timer_Value, &CompOff, &CompAuto})
        c->setEnabled(enabled);
}

void frmHandBoxT::UpdateTempControls() {
    const DriverState& s = ctx_.state;
    TempCompCB.setEnabled(false);
    if (s.g_bCanTemp) {
        TempCompCB.setChecked(true);
        if (s.g_bLinked) return;
        AllowTempCompCB.setEnabled(true);
    } else {
        TempCompCB.setChecked(false);
        AllowTempCompCB.setEnabled(false);
    }
    if (s.g_bLinked) return;
    setMoveButtonsEnabled(!(s.g_bCanTemp && s.g_bAllowTempComp));
}

void frmHandBoxT::setMoveButtonsEnabled(bool enabled) {
    for (ui::Button* b : {&cmdIn, &cmdOut, &ContIN, &ContOut}) b->setEnabled(enabled);
}

void frmHandBoxT::RefreshHandBox() {
    DriverState& s = ctx_.state;
    if (s.g_bAllowTempComp && s.g_bCanTemp) {
        setTempComp(ui::CheckBox::Checked);
        setAllowTempComp(ui::CheckBox::Checked);
    } else {
        s.g_bTempComp = false;
        setTempComp(ui::CheckBox::Grayed);
    }
    if (s.g_bAbsolute) s.g_lPosition = std::clamp(s.g_lPosition, 0, std::max(0, s.g_lMaxStep));
    setPosition(s.g_lPosition);
    setTemp(s.g_dTemperature);
}

void frmHandBoxT::EnableDeviceFeatures() {
    setDeviceFeaturesEnabled(true);
}

// Manual mode becomes usable only through "Prime for manual".
void frmHandBoxT::DisableDeviceFeatures() {
    setDeviceFeaturesEnabled(false);
    CompManual.setEnabled(false);
}

void frmHandBoxT::setDeviceFeaturesEnabled(bool enabled) {
    for (ui::Button* b : saveButtons()) b->setEnabled(enabled);
    for (ui::Button* b : gotoButtons()) b->setEnabled(enabled);
    for (ui::TextBox* t : positionBoxes()) t->setEnabled(false);
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&Save_Temp_Comp, &Prime_For_Manual, &Comp_Temp_Value, &Comp_Move_Value,
                                             &Comp_Backlash_Value, &CompOff, &CompAuto})
        c->setEnabled(enabled);
}

void frmHandBoxT::showConnected() {
    ManualConnect.setValueQuietly(ui::CheckBox::Checked);
    ManualConnect.setEnabled(false);
    setMoveButtonsEnabled(true);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&SliderSpeed, &ManStepSize, &sldFocusRate})
        c->setEnabled(true);
}

void frmHandBoxT::showDravo2Features(bool present) {
    if (!present) return showNoDravo2Features();
    Comp_Timer_Value.setBackColor(ui::kWhite);
    Comp_State_Value.setBackColor(ui::kWhite);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&cmdPositions, &sldFocusRate, &SliderSpeed})
        c->setEnabled(true);
    cmdPositions.setCaption("Position->");
    EnableDeviceFeatures();
}

void frmHandBoxT::showNoDravo2Features() {
    cmdPositions.setEnabled(false);
    cmdPositions.setCaption("No Dravo2 ");
    for (ui::TextBox* t : positionBoxes()) t->setEnabled(false);
    for (ui::TextBox* t : descriptionBoxes()) t->setEnabled(false);
    for (ui::Button* b : gotoButtons()) b->setEnabled(false);
    for (ui::Button* b : saveButtons()) b->setEnabled(false);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Comp_Temp_Value, &Comp_Move_Value, &Comp_Backlash_Value,
                                                              &Comp_State_Value, &Save_Temp_Comp, &Comp_Timer_Value})
        c->setEnabled(false);
}

void frmHandBoxT::showDisconnected() {
    ManualConnect.setValueQuietly(ui::CheckBox::Unchecked);
    ManualConnect.setEnabled(true);
}

void frmHandBoxT::showSensorFound(bool found) {
    setup_.showSensorDetected(found);
    TempCompCB.setChecked(found);
}

void frmHandBoxT::showHostCompensation(bool on) {
    const int check = on ? ui::CheckBox::Checked : ui::CheckBox::Unchecked;
    setTempComp(check);
    setAllowTempComp(check);
}

void frmHandBoxT::showSensorChoice(bool sensorPresent) {
    if (sensorPresent) {
        AllowTempCompCB.setEnabled(true);
        TempCompCB.setChecked(true);
    } else {
        AllowTempCompCB.setEnabled(false);
        TempCompCB.setChecked(false);
    }
}

void frmHandBoxT::showTemperatureUnit(bool centigrade) {
    TempL.setCaption(centigrade ? QStringLiteral("Temp (°C):") : QStringLiteral("Temp (°F):"));
}

void frmHandBoxT::showStepTimeSent(qint32 stepTime) {
    setup_.setStepTime(stepTime);
    showStepsPerSecond(SliderSpeed.value());
    StepsSecond.setBackColor(ui::kWhite);
}

void frmHandBoxT::releaseToUser(bool deviceModes) {
    setMoveButtonsEnabled(true);
    ManStepSize.setEnabled(true);
    sldFocusRate.setEnabled(true);
    if (!ctx_.state.g_bCanTemp) return;
    AllowTempCompCB.setEnabled(true);
    if (deviceModes)
        for (ui::Control* c : std::initializer_list<ui::Control*>{&CompOff, &CompManual, &CompAuto})
            c->setEnabled(true);
}

void frmHandBoxT::Form_Load() {
    DriverState& s = ctx_.state;
    ctx_.desktop.setTopMost(*this, s.g_bAlwaysOnTop);
    releaseMoveButton();
    m_iButtonCode = ButtonCode::None;
    // Before the settings are loaded the step size is 0, which the box would refuse.
    if (s.g_lManMaxStep > 0) {
        ManStepSize.setText(QString::number(s.g_lManMaxStep));
        sldFocusRate.setValue(s.g_lManMaxStep);
    }
    FastMode.setChecked(s.g_bFastMode);
    UpdateTempControls();
}

// Never from inside a running handler (a client request, a click, a poll
// tick): the windows and the port it tears down may be in use further down
// the stack. It runs once the outermost handler has returned.
void frmHandBoxT::Form_Unload() {
    ctx_.gate.whenIdle([this] { unload(); });
}

// Each step goes on even when the one before failed, so the driver always
// shuts down and saves its state.
void frmHandBoxT::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    ctx_.beginShutdown();
    releaseMoveButton();
    m_iButtonCode = ButtonCode::None;
    auto attempt = [](auto&& step) {
        try {
            step();
        } catch (const std::exception&) {}
    };
    attempt([this] { setup_.unload(); });
    attempt([this] { owner_.closeTrafficWindow(); });
    attempt([this] { owner_.shutDownDriver(); });
    setVisible(false);
    if (onUnloaded) onUnloaded();
}
