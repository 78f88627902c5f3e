// SPDX-License-Identifier: GPL-3.0-or-later
#include "handbox/CompensationPanel.h"

#include "core/DriverContext.h"
#include "core/Text.h"
#include "device/Dravo2.h"
#include "device/EventGuard.h"
#include "device/Exchange.h"
#include "device/Protocol.h"
#include "handbox/HandBoxForm.h"
#include "platform/SerialPort.h"
#include "setup/SetupDialog.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

namespace handbox {

namespace {

// A box's text as a 16-bit whole number; anything else ends SaveT.
struct NotANumber : std::runtime_error {
    NotANumber() : std::runtime_error("not a number") {}
};

int wholeValue(const ui::TextBox& box) {
    const auto value = text::toWhole(box.text());
    if (!value || *value < -32768 || *value > 32767) throw NotANumber();
    return *value;
}

int clampedValue(const ui::TextBox& box, int low, int high) {
    return std::clamp(wholeValue(box), low, high);
}

const QString kModeOff = QStringLiteral("0");
const QString kModeManual = QStringLiteral("1");
const QString kModeAuto = QStringLiteral("2");

}  // namespace

CompensationPanel::CompensationPanel(DriverContext& ctx, HandBoxForm& form, frmSetup& setup)
    : ctx_(ctx), form_(form), setup_(setup) {
    wireHandlers();
}

void CompensationPanel::wireHandlers() {
    HandBoxForm& f = form_;
    for (ui::TextBox* box : {&f.Comp_Temp_Value, &f.Comp_Move_Value, &f.Comp_Backlash_Value, &f.Comp_Timer_Value})
        box->onChange = guarded(ctx_, [this, box] { valueEdited(*box); });
    f.Comp_State_Value.onChange = guarded(ctx_, [this] { form_.Comp_State_Value.setBackColor(ui::kYellow); });
    f.CompOff.onClick = guarded(ctx_, [this] { offClicked(); });
    f.CompManual.onClick = guarded(ctx_, [this] { manualClicked(); });
    f.CompAuto.onClick = guarded(ctx_, [this] { autoClicked(); });
    f.Prime_For_Manual.onClick = guarded(ctx_, [this] { primeForManual(); });
    f.Save_Temp_Comp.onClick = guarded(ctx_, [this] { save(); });
}

// An edited value needs saving, and so does the mode it goes with.
void CompensationPanel::valueEdited(ui::TextBox& box) {
    box.setBackColor(ui::kYellow);
    form_.Comp_State_Value.setBackColor(ui::kYellow);
}

// Off is left only by choosing Manual or Automatic.
void CompensationPanel::offClicked() {
    HandBoxForm& f = form_;
    if (m_bUpdating) return;
    f.CompOff.setForeColor(ui::kYellow);
    if (f.CompOff.checked()) {
        f.Comp_State_Value.setText(kModeOff);
        f.CompManual.setChecked(false);
        f.CompAuto.setChecked(false);
    } else {
        f.CompOff.setChecked(true);
    }
}

void CompensationPanel::manualClicked() {
    HandBoxForm& f = form_;
    if (refusedWhileHostCompensates(f.CompManual) || m_bUpdating) return;
    f.CompManual.setForeColor(ui::kYellow);
    if (f.CompManual.checked()) {
        f.Comp_State_Value.setText(kModeManual);
        m_bUpdating = true;
        f.CompOff.setChecked(false);
        f.CompAuto.setChecked(false);
        m_bUpdating = false;
        setHostCompensationChoosable(false);
    } else {
        f.Comp_State_Value.setText(kModeOff);
        f.CompOff.setChecked(true);
        if (ctx_.state.g_bCanTemp) setHostCompensationChoosable(true);
    }
}

void CompensationPanel::autoClicked() {
    HandBoxForm& f = form_;
    if (refusedWhileHostCompensates(f.CompAuto) || m_bUpdating) return;
    f.CompAuto.setForeColor(ui::kYellow);
    if (f.CompAuto.checked()) {
        f.Comp_State_Value.setText(kModeAuto);
        m_bUpdating = true;
        f.CompOff.setChecked(false);
        f.CompManual.setChecked(false);
        setHostCompensationChoosable(false);
        m_bUpdating = false;
    } else {
        f.Comp_State_Value.setText(kModeOff);
        if (ctx_.state.g_bCanTemp) setHostCompensationChoosable(true);
        f.CompOff.setChecked(true);
    }
}

// The box is cleared without its click handling running again, so the
// person sees the message once.
bool CompensationPanel::refusedWhileHostCompensates(ui::CheckBox& box) {
    if (!form_.AllowTempCompCB.checked()) return false;
    ctx_.message("ASCOM temp comp enabled, ignoring click");
    box.setValueQuietly(ui::CheckBox::Unchecked);
    return true;
}

void CompensationPanel::setHostCompensationChoosable(bool choosable) {
    form_.AllowTempCompCB.setEnabled(choosable);
    setup_.form().chkCanTempComp.setEnabled(choosable);
}

void CompensationPanel::showValues() {
    HandBoxForm& f = form_;
    const Dravo2Values& d2 = ctx_.state.dravo2;
    f.Comp_Temp_Value.setText(d2.compTemperatureStep);
    f.Comp_Move_Value.setText(d2.compSteps);
    f.Comp_Backlash_Value.setText(d2.compBacklash);
    f.Comp_State_Value.setText(d2.compMode);
    checkModeFromStateBox();
    markSaved();
}

void CompensationPanel::showAveraging() {
    form_.Comp_Timer_Value.setText(ctx_.state.dravo2.compAveraging);
}

void CompensationPanel::showLastCompTemperature() {
    const std::optional<double>& celsius = ctx_.state.dravo2.lastCompTemperature;
    ui::Label& shown = form_.Last_Comp_Temp;
    const bool sameReading = lastCompShown_ && celsius == shownLastComp_;
    if (sameReading && text::sameCharacters(shown.caption(), shownLastCompText_)) return;
    if (!sameReading) {
        shownLastCompText_ = celsius ? text::fixed(*celsius, 2, 1) : QStringLiteral("????");
        shownLastComp_ = celsius;
        lastCompShown_ = true;
    }
    shown.setCaption(shownLastCompText_);
    shownLastCompText_ = shown.caption();
}

void CompensationPanel::checkModeFromStateBox() {
    HandBoxForm& f = form_;
    const QString mode = f.Comp_State_Value.text();
    if (mode == kModeOff) f.CompOff.setChecked(true);
    if (mode == kModeManual) f.CompManual.setChecked(true);
    if (mode == kModeAuto) f.CompAuto.setChecked(true);
}

void CompensationPanel::markSaved() {
    HandBoxForm& f = form_;
    for (ui::TextBox* t : {&f.Comp_Temp_Value, &f.Comp_Move_Value, &f.Comp_Backlash_Value, &f.Comp_State_Value})
        t->setBackColor(ui::kWhite);
    for (ui::CheckBox* c : {&f.CompOff, &f.CompAuto, &f.CompManual}) c->setForeColor(ui::kWhite);
}

// Manual mode can be chosen only once the controller was primed for it.
void CompensationPanel::primeForManual() {
    if (!ctx_.serial.connected()) return;
    try {
        sendCommand(ctx_, protocol::kPrimeForManual);
        form_.CompManual.setEnabled(true);
    } catch (const SerialError&) {}
}

// Sends the values and the mode, then reads everything back. A text that
// is not a number or a failed exchange ends it silently, with what was
// sent already sent and the colours as they are.
void CompensationPanel::save() {
    if (!ctx_.serial.connected()) return;
    try {
        sendValues();
        HandBoxForm& f = form_;
        for (ui::TextBox* t :
             {&f.Comp_Temp_Value, &f.Comp_Move_Value, &f.Comp_Backlash_Value, &f.Comp_State_Value, &f.Comp_Timer_Value})
            t->setBackColor(ui::kWhite);
        readBack();
    } catch (const SerialError&) {
    } catch (const NotANumber&) {}
}

void CompensationPanel::sendValues() {
    HandBoxForm& f = form_;
    sendCommand(ctx_, protocol::compTemperatureStep(clampedValue(f.Comp_Temp_Value, -100, 100)));
    sendCommand(ctx_, protocol::compSteps(clampedValue(f.Comp_Move_Value, 0, 254)));
    sendCommand(ctx_, protocol::compBacklash(clampedValue(f.Comp_Backlash_Value, 0, 100)));
    sendCommand(ctx_, protocol::compAveraging(clampedValue(f.Comp_Timer_Value, 1, 75)));
    int mode = wholeValue(f.Comp_State_Value);
    if (!f.CompOff.checked()) mode = 0;
    if (f.CompAuto.checked()) mode = 2;
    if (f.CompManual.checked()) mode = 1;
    sendCommand(ctx_, protocol::compMode(std::clamp(mode, 0, 2)));
}

void CompensationPanel::readBack() {
    HandBoxForm& f = form_;
    const Dravo2Values& d2 = ctx_.state.dravo2;
    readCompValue(ctx_, CompValue::TemperatureStep);
    f.Comp_Temp_Value.setText(d2.compTemperatureStep);
    readCompValue(ctx_, CompValue::Steps);
    f.Comp_Move_Value.setText(d2.compSteps);
    readCompValue(ctx_, CompValue::Backlash);
    f.Comp_Backlash_Value.setText(d2.compBacklash);
    readCompValue(ctx_, CompValue::Averaging);
    f.Comp_Timer_Value.setText(d2.compAveraging);
    sendCommand(ctx_, protocol::kReadLastCompTemperature);
    ::showLastCompTemperature(ctx_);
    readCompValue(ctx_, CompValue::Mode);
    const bool known = d2.compMode == kModeOff || d2.compMode == kModeManual || d2.compMode == kModeAuto;
    f.Comp_State_Value.setText(known ? d2.compMode : QStringLiteral("Unknown"));
    checkModeFromStateBox();
    markSaved();
    f.Comp_Timer_Value.setBackColor(ui::kWhite);
}

}  // namespace handbox
