#include "core/DriverContext.h"

#include "core/SettingsKeys.h"
#include "handbox/HandBox.h"
#include "platform/Profile.h"
#include "platform/Runtime.h"
#include "setup/SetupDialog.h"
#include "traffic/TrafficWindow.h"

DriverContext::DriverContext(Runtime& runtime, Profile& profile, SerialPort& serial,
                             Desktop& desktop)
    : runtime(runtime), profile(profile), serial(serial), desktop(desktop) {
    state.g_oProfile = &profile;
    state.g_oSerial = &serial;
}

DriverContext::~DriverContext() = default;

frmSetup& DriverContext::setupDialog() {
    if (!setup_) setup_ = std::make_unique<frmSetup>(*this);
    return *setup_;
}

bool DriverContext::shuttingDown() const {
    return handBox && handBox->unloadedAlready();
}

QString DriverContext::readSetting(const QString& key, const QString& subkey) {
    return profile.readValue(kDriverId, key, subkey);
}

void DriverContext::writeSetting(const QString& key, const QString& value, const QString& subkey) {
    profile.writeValue(kDriverId, key, value, subkey);
}

void DriverContext::message(const QString& text) {
    lastMessage = text;
    runtime.messageBox(text);
}
