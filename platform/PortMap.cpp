// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PortMap.h"

QString PortMap::defaultPath(int portNumber) {
    return QStringLiteral("/dev/ttyUSB%1").arg(portNumber - 1);
}

namespace {

const QString kDriverId = QStringLiteral("VARNO_DRAVO.Focuser");
const QString kPorts = QStringLiteral("Ports");

QString keyOf(int portNumber) {
    return QStringLiteral("COM%1").arg(portNumber);
}

}  // namespace

QString PortMap::resolve(Profile& profile, int portNumber) {
    const QString mapped = profile.readValue(kDriverId, keyOf(portNumber), kPorts).trimmed();
    return mapped.isEmpty() ? defaultPath(portNumber) : mapped;
}

void PortMap::assign(Profile& profile, int portNumber, const QString& devicePath) {
    profile.writeValue(kDriverId, keyOf(portNumber), devicePath, kPorts);
}

std::function<QString(int)> PortMap::resolver(Profile& profile) {
    return [&profile](int portNumber) { return resolve(profile, portNumber); };
}
