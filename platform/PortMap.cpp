#include "platform/PortMap.h"

QString PortMap::defaultPath(int portNumber) {
    return QStringLiteral("/dev/ttyUSB%1").arg(portNumber - 1);
}

QString PortMap::resolve(Profile& profile, int portNumber) {
    const QString mapped =
        profile
            .readValue(QStringLiteral("VARNO_DRAVO.Focuser"),
                       QStringLiteral("COM%1").arg(portNumber), QStringLiteral("Ports"))
            .trimmed();
    return mapped.isEmpty() ? defaultPath(portNumber) : mapped;
}

std::function<QString(int)> PortMap::resolver(Profile& profile) {
    return [&profile](int portNumber) { return resolve(profile, portNumber); };
}
