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

void MemoryProfile::writeValue(const QString&, const QString& key, const QString& value,
                               const QString& subkey) {
    if (failWrites) throw ProfileError("Cannot write the settings file: No space left on device");
    values_[path(key, subkey)] = value;
    writes_ << path(key, subkey) + "=" + value;
}

void MemoryProfile::preset(const QString& key, const QString& value, const QString& subkey) {
    values_[path(key, subkey)] = value;
}

QString MemoryProfile::path(const QString& key, const QString& subkey) {
    return subkey.isEmpty() ? key : subkey + "/" + key;
}
