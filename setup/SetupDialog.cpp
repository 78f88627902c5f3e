// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SetupDialog.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "core/Text.h"
#include "core/WebLinks.h"
#include "device/EventGuard.h"
#include "device/Temperature.h"
#include "platform/Desktop.h"
#include "platform/PortMap.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"

#include <QFileInfo>

#include <initializer_list>

using setup::Field;
using setup::FieldRead;

namespace {

QString whole(double value) {
    return text::fixed(value, 1, 0);
}

}  // namespace

frmSetup::frmSetup(DriverContext& ctx) : ctx_(ctx) {}

frmSetup::~frmSetup() = default;

setup::SetupForm& frmSetup::form() {
    if (!form_) {
        form_ = std::make_unique<setup::SetupForm>();
        ctx_.formCreated(*form_);
        Load();
    }
    return *form_;
}

void frmSetup::unload() {
    form_.reset();
}

void frmSetup::Load() {
    ctx_.desktop.setTopMost(*form_, true);
    allowUnload_ = true;
    form_->lblDriverInfo.setCaption("VARNO-Stepper Version " + QStringLiteral(DRAVO_VERSION));
    wireHandlers();
    UpdateDependentControls();
}

// The first entry keeps the device the selected port stands for: only a
// person's choice of another changes the port map.
void frmSetup::refreshDevices() {
    setup::SetupForm& f = form();
    devices_ = ctx_.serial.devicesPresent();
    f.gDevice.setItems(QStringList{keepEntry()} + devices_);
    f.gDevice.setListIndex(0);
}

// "Keep /dev/ttyUSB1", and " (not present)" when nothing is there now.
QString frmSetup::keepEntry() const {
    const int port = form_->gPort.listIndex() + 1;
    if (port < 1) return QStringLiteral("Keep the present device");
    const QString mapped = PortMap::resolve(ctx_.profile, port);
    const bool present = devices_.contains(mapped) || QFileInfo::exists(mapped);
    return "Keep " + mapped + (present ? QString() : QStringLiteral(" (not present)"));
}

// The device that the selected port stands for: the one chosen in the
// picker, else the one it opens, which is the port map's unless this run
// opens another (the simulator's terminal under --simulate).
void frmSetup::showPortDevice() {
    setup::SetupForm& f = *form_;
    const int port = f.gPort.listIndex() + 1;
    if (port < 1) {
        f.lblPortDevice.setCaption({});
        return;
    }
    const QString mapped = PortMap::resolve(ctx_.profile, port);
    const QString opened = ctx_.serial.deviceFor(port);
    if (chosenDevice || opened == mapped)
        f.lblPortDevice.setCaption(QStringLiteral("COM %1 is %2").arg(port).arg(chosenDevice.value_or(mapped)));
    else
        f.lblPortDevice.setCaption(
            QStringLiteral("COM %1 opens %2 in this run; its stored device is %3").arg(port).arg(opened, mapped));
}

void frmSetup::placeOver(const ui::Place& owner) {
    setup::SetupForm& f = form();
    if (!lastPlace_) {
        const ui::Place& own = f.place();
        lastPlace_.emplace(std::max(0, owner.left + (owner.width - own.width) / 2),
                           std::max(0, owner.top + (owner.height - own.height) / 2));
    }
    f.move(lastPlace_->first, lastPlace_->second);
}

void frmSetup::rememberPlace() {
    if (form_) lastPlace_.emplace(form_->place().left, form_->place().top);
}

void frmSetup::chooseDevice() {
    const int index = form_->gDevice.listIndex();
    if (index > 0)
        chosenDevice = devices_.value(index - 1);
    else
        chosenDevice.reset();
    showPortDevice();
}

void frmSetup::wireHandlers() {
    setup::SetupForm& f = *form_;
    const auto on = [this](std::function<void()> work) { return guarded(ctx_, std::move(work)); };
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&f.chkSynchronous, &f.chkCanStepSize, &f.chkCanTemp, &f.chkCanTempComp,
                                             &f.optTypeAbsolute, &f.optTypeRelative})
        c->onClick = on([this] { UpdateDependentControls(); });
    f.chkFullTorque.onClick = on([this] {
        if (form_->chkFullTorque.checked()) setHalfStep(false);
    });
    f.chkHalfStep.onClick = on([this] {
        if (form_->chkHalfStep.checked()) setFullTorque(false);
    });
    f.chkCentigrade.onClick = on([this] {
        setCentigrade(form_->chkCentigrade.checked());
        ReadTemperature(ctx_);
    });
    f.cmdAdvanced.onClick = on([this] { setAdvancedMode(!advancedMode_); });
    f.cmdResetPos.onClick = on([this] { resetPosition(); });
    f.cmdOK.onClick = on([this] { ok(); });
    f.cmdCancel.onClick = on([this] { cancel(); });
    f.picASCOM.onClick = on([this] { openWebPage(ctx_, WebPage::Ascom); });
    f.gPort.onClick = on([this] {
        chosenDevice.reset();
        refreshDevices();
        showPortDevice();
    });
    f.gDevice.onClick = on([this] { chooseDevice(); });
    f.onCloseRequest = on([this] { close(); });
}

// Which boxes a person may edit follows the type, the capabilities and the
// sensor; the hand box's compensation boxes follow the sensor too.
void frmSetup::UpdateDependentControls() {
    setup::SetupForm& f = *form_;
    DriverState& s = ctx_.state;
    f.MaxStepTF.setEnabled(!f.optTypeRelative.value());
    f.StepSizeTF.setEnabled(f.chkCanStepSize.checked());
    f.chkCanTemp.setEnabled(false);
    if (f.chkCanTemp.checked()) {
        enableTemperatureGroup(true);
        ctx_.view().showSensorChoice(true);
        s.g_bTempComp = true;
        const bool allowed = f.chkCanTempComp.checked();
        ctx_.view().setHostCompensationAllowed(allowed);
        s.g_bTempCompActive = allowed;
        if (!f.chkSynchronous.checked()) {
            f.BacklashCompTF.setEnabled(false);
            f.chkBacklashDir.setEnabled(false);
        }
    } else {
        enableTemperatureGroup(false);
        ctx_.view().showSensorChoice(false);
        s.g_bTempComp = false;
    }
    selectStoredPort();
}

void frmSetup::enableTemperatureGroup(bool enabled) {
    setup::SetupForm& f = *form_;
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             &f.chkCanTempComp, &f.TempCurTF, &f.TempMaxTF, &f.TempAvgCntTF, &f.BacklashCompTF, &f.TempStepsTF,
             &f.chkCentigrade, &f.Joystick_slopeTF, &f.Joystick_interceptTF, &f.Thermistor_ATF, &f.Thermistor_BTF,
             &f.Thermistor_CTF, &f.chkSynchronous, &f.chkBacklashDir})
        c->setEnabled(enabled);
}

// A stored port that names no entry leaves the list without a selection.
void frmSetup::selectStoredPort() {
    const auto port = text::toWhole(settings::read(ctx_, setting::ComPort));
    const bool listed = port && *port >= 1 && *port <= setup::SetupForm::kPortCount;
    form_->gPort.setListIndex(listed ? *port - 1 : -1);
}

// At once and without confirmation; the flows send it to the controller.
void frmSetup::resetPosition() {
    setup::SetupForm& f = *form_;
    if (f.optTypeRelative.value()) {
        ctx_.state.g_lPosition = 0;
    } else if (const auto maxStep = text::toReal(f.MaxStepTF.text())) {
        ctx_.state.g_lPosition = qint32(text::roundHalfEven(*maxStep / 2));
    } else {
        ctx_.message("invalid input in Maximum Position", MessageKind::Warning);
        return;
    }
    positionReset = true;
}

// The port is written even when the flow then refuses another entry. A
// list without a selection keeps the stored port.
void frmSetup::ok() {
    setup::SetupForm& f = *form_;
    const int selected = f.gPort.listIndex();
    if (selected >= 0) {
        settings::write(ctx_, setting::ComPort, QStringLiteral(" %1").arg(selected + 1));
        if (chosenDevice) PortMap::assign(ctx_.profile, selected + 1, *chosenDevice);
    }
    chosenDevice.reset();
    result_ = true;
    f.setVisible(false);
}

void frmSetup::cancel() {
    result_ = false;
    chosenDevice.reset();
    form_->setVisible(false);
}

// Unloaded once the close has been handled: the window is gone with the
// handler that closes it.
void frmSetup::close() {
    form_->setVisible(false);
    if (allowUnload_) ctx_.runtime.post([this] { unload(); });
}

void frmSetup::setAdvancedMode(bool advanced) {
    setup::SetupForm& f = form();
    f.resize(f.place().width, advanced ? setup::SetupForm::kAdvancedHeight : setup::SetupForm::kBasicHeight);
    f.cmdAdvanced.setCaption(advanced ? "<< Basic" : "Advanced >>");
    advancedMode_ = advanced;
}

double frmSetup::apply(const FieldRead& read, ui::TextBox& box) {
    if (read.boxText) box.setText(*read.boxText);
    for (const QString& message : read.messages) {
        if (onRefusal)
            onRefusal(box.name(), message);
        else
            ctx_.message(message, MessageKind::Warning);
    }
    return read.value;
}

double frmSetup::read(Field field, ui::TextBox& box) {
    return apply(setup::readField(field, box.text()), box);
}

qint32 frmSetup::MaxStep() {
    return qint32(read(Field::MaxStep, form().MaxStepTF));
}
void frmSetup::setMaxStep(qint32 value) {
    form().MaxStepTF.setText(QString::number(value));
}
qint32 frmSetup::MaxInc() {
    return qint32(read(Field::MaxInc, form().MaxIncTF));
}
void frmSetup::setMaxInc(qint32 value) {
    form().MaxIncTF.setText(QString::number(value));
}
double frmSetup::FastModeDelay() {
    return read(Field::FastModeDelay, form().FastModeDelayTF);
}
void frmSetup::setFastModeDelay(double value) {
    form().FastModeDelayTF.setText(whole(value));
}
double frmSetup::StepTimeOff() {
    return read(Field::StepTimeOff, form().StepTimeOffTF);
}
void frmSetup::setStepTimeOff(double value) {
    form().StepTimeOffTF.setText(whole(value));
}
double frmSetup::StepSize() {
    return read(Field::StepSize, form().StepSizeTF);
}
void frmSetup::setStepSize(double value) {
    form().StepSizeTF.setText(whole(value));
}
qint32 frmSetup::phaseSelect() {
    return qint32(read(Field::PhaseSelect, form().phaseSelectTF));
}
void frmSetup::setPhaseSelect(qint32 value) {
    form().phaseSelectTF.setText(QString::number(value));
}
double frmSetup::TempCur() {
    return read(Field::TempCur, form().TempCurTF);
}
// Set on every poll tick: the text is made only when the value changes, and
// given to the box only then or when the box no longer holds it (typed
// over, or a new window). What the box holds then is kept when it is that
// text, so that the next tick compares no text.
void frmSetup::showTempCur(double temperature) {
    ui::TextBox& box = form().TempCurTF;
    if (temperature != tempCurValue_) {
        tempCurValue_ = temperature;
        tempCurText_ = text::fixed(temperature, 1, 1);
    }
    box.setText(tempCurText_);
    if (box.text() == tempCurText_) tempCurText_ = box.text();
}
double frmSetup::TempMax() {
    return read(Field::TempMax, form().TempMaxTF);
}
void frmSetup::setTempMax(double value) {
    form().TempMaxTF.setText(text::fixed(value, 1, 2));
}
qint32 frmSetup::TempAvgCnt() {
    return qint32(read(Field::TempAvgCnt, form().TempAvgCntTF));
}
void frmSetup::setTempAvgCnt(qint32 value) {
    form().TempAvgCntTF.setText(QString::number(value));
}
qint32 frmSetup::BacklashComp() {
    return qint32(read(Field::BacklashComp, form().BacklashCompTF));
}
void frmSetup::setBacklashComp(qint32 value) {
    form().BacklashCompTF.setText(QString::number(value));
}
qint32 frmSetup::TempSteps() {
    return qint32(read(Field::TempSteps, form().TempStepsTF));
}
void frmSetup::setTempSteps(qint32 value) {
    form().TempStepsTF.setText(QString::number(value));
}

qint32 frmSetup::StepTime() {
    ui::TextBox& box = form().StepTimeTF;
    return qint32(apply(setup::readStepTime(box.text(), ctx_.state.g_lFastModeDelay), box));
}

void frmSetup::setStepTime(qint32 stepTime) {
    form().StepTimeTF.setText(QString::number(stepTime));
}

bool frmSetup::Absolute() {
    return !form().optTypeRelative.value();
}
void frmSetup::setAbsolute(bool value) {
    (value ? form().optTypeAbsolute : form().optTypeRelative).select();
}
bool frmSetup::Synchronous() {
    return form().chkSynchronous.checked();
}
void frmSetup::setSynchronous(bool value) {
    form().chkSynchronous.setChecked(value);
}
bool frmSetup::Reverse() {
    return form().chkReverse.checked();
}
void frmSetup::setReverse(bool value) {
    form().chkReverse.setChecked(value);
}
bool frmSetup::CoilsOff() {
    return form().chkCoilsOff.checked();
}
void frmSetup::setCoilsOff(bool value) {
    form().chkCoilsOff.setChecked(value);
}
bool frmSetup::HalfStep() {
    return form().chkHalfStep.checked();
}
bool frmSetup::FullTorque() {
    return form().chkFullTorque.checked();
}

// Half step and full torque exclude each other.
void frmSetup::setHalfStep(bool value) {
    form().chkHalfStep.setChecked(value);
    if (value) setFullTorque(false);
}

void frmSetup::setFullTorque(bool value) {
    form().chkFullTorque.setChecked(value);
    if (value) setHalfStep(false);
}

bool frmSetup::Centigrade() {
    const bool centigrade = form().chkCentigrade.checked();
    ctx_.view().showTemperatureUnit(centigrade);
    return centigrade;
}

void frmSetup::setCentigrade(bool value) {
    form().chkCentigrade.setChecked(value);
    ctx_.view().showTemperatureUnit(value);
}

void frmSetup::showSensorDetected(bool found) {
    form().chkCanTemp.setChecked(found);
    form().chkCanTemp.setEnabled(false);
}
