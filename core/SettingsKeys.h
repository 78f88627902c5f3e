#pragma once

#include <QString>

#include <span>

// The driver's identity in the settings store.
inline const QString kDriverId = QStringLiteral("VARNO_DRAVO.Focuser");
inline const QString kDriverDescription = QStringLiteral("VARNO DRAVO STEPPER Focuser Controller");
inline const QString kCapabilities = QStringLiteral("Capabilities");
inline const QString kSettingsVersion = QStringLiteral("6.0.0");

enum class Format { Text, Boolean, Whole, Real };

// One key of the settings store with its first-time default.
struct SettingKey {
    const char* key;
    bool capabilities;  // in the "Capabilities" subkey rather than the root
    Format format;
    const char* firstTimeDefault;

    QString name() const { return QString::fromLatin1(key); }
    QString subkey() const { return capabilities ? kCapabilities : QString(); }
};

// Every key, in the order the first-time defaults are written.
std::span<const SettingKey> settingKeys();
// The key of that name; the name must be one of the table.
const SettingKey& settingKey(const char* name);
