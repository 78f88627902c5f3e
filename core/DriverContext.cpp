// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DriverContext.h"

#include "core/SettingsKeys.h"
#include "platform/Profile.h"
#include "platform/Runtime.h"

DriverContext::DriverContext(Runtime& runtime, Profile& profile, SerialPort& serial, Desktop& desktop, Gate& gate)
    : runtime(runtime), profile(profile), serial(serial), desktop(desktop), gate(gate) {
    state.g_oProfile = &profile;
    state.g_oSerial = &serial;
}

ClientMoves& DriverContext::noMoves() {
    throw std::logic_error("a client move was asked for before the driver's moves exist");
}

DeviceView& DriverContext::noView() {
    throw std::logic_error("the device was used before the hand box exists");
}

QString DriverContext::readSetting(const QString& key, const QString& subkey) {
    return profile.readValue(kDriverId, key, subkey);
}

void DriverContext::writeSetting(const QString& key, const QString& value, const QString& subkey) {
    profile.writeValue(kDriverId, key, value, subkey);
}

void DriverContext::message(const QString& text, MessageKind kind) {
    if (kind == MessageKind::Trail && quietStart) return;
    lastMessage = text;
    runtime.messageBox(text, kind);
}

Subscription DriverContext::addFormListener(std::function<void(ui::Form&)> listener) {
    return formListeners_.add(std::move(listener));
}

void DriverContext::formCreated(ui::Form& form) {
    formListeners_.call(form);
}
