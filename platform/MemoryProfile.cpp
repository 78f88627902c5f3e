// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MemoryProfile.h"

void MemoryProfile::setDeviceType(const QString& deviceType) {
    deviceType_ = deviceType;
}

void MemoryProfile::registerDriver(const QString&, const QString& description) {
    description_ = description;
}

QString MemoryProfile::readValue(const QString&, const QString& key, const QString& subkey) {
    return values_.value(path(key, subkey));
}

void MemoryProfile::writeValue(const QString&, const QString& key, const QString& value, const QString& subkey) {
    failIfAsked();
    values_[path(key, subkey)] = value;
    writes_ << path(key, subkey) + "=" + value;
}

void MemoryProfile::saveNow(const QString&) {
    failIfAsked();
}

void MemoryProfile::failIfAsked() const {
    if (failWrites) throw ProfileError("Cannot write the settings file: No space left on device");
}

void MemoryProfile::reread(const QString&) {}

QString MemoryProfile::keepCopy(const QString& driverId) {
    saveNow(driverId);
    copies_.push_back(values_);
    return QStringLiteral("copy %1").arg(copies_.size());
}

QString MemoryProfile::keepCopyAs(const QString& driverId, const QString& suffix) {
    keepCopy(driverId);
    return QStringLiteral("copy %1").arg(copies_.size()) + suffix;
}

void MemoryProfile::preset(const QString& key, const QString& value, const QString& subkey) {
    values_[path(key, subkey)] = value;
}

QString MemoryProfile::path(const QString& key, const QString& subkey) {
    return subkey.isEmpty() ? key : subkey + "/" + key;
}
