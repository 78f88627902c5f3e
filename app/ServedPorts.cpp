// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServedPorts.h"

#include "core/SettingsKeys.h"
#include "core/Text.h"
#include "platform/Profile.h"

namespace {

constexpr qint32 kHighestPort = 65535;

quint16 portOf(const std::optional<quint16>& given, const TypedKey<qint32>& key, Profile& profile,
               QStringList& warnings) {
    if (given) return *given;
    const QString stored = profile.readValue(kDriverId, key.name(), key.subkey());
    const auto number = text::toWhole(stored);
    if (number && *number >= 0 && *number <= kHighestPort) return quint16(*number);
    const qint32 fallback = *text::toWhole(key.firstTimeDefault);
    if (!stored.trimmed().isEmpty())
        warnings << QStringLiteral("the setting %1=%2 in [%3] is no port number; %4 is used")
                        .arg(key.name(), stored, key.subkey())
                        .arg(fallback);
    return quint16(fallback);
}

}  // namespace

ServedPorts servedPorts(const CommandLine& line, Profile& profile) {
    ServedPorts ports;
    ports.alpaca = portOf(line.alpacaPort, setting::AlpacaPort, profile, ports.warnings);
    ports.page = portOf(line.pagePort, setting::PagePort, profile, ports.warnings);
    return ports;
}

QString alpacaPortRefusal(quint16 port, const QString& address, const QString& reason, const QString& settingsFile) {
    return QStringLiteral(
               "The Alpaca port %1 on %2 cannot be used: %3. Another program (or another VARNO DRAVO "
               "driver) holds it. For another port, set %4=N in the [%5] section of %6, or start "
               "this one with --alpaca-port N.")
        .arg(port)
        .arg(address, reason, setting::AlpacaPort.name(), setting::AlpacaPort.subkey(), settingsFile);
}
