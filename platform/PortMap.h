// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Profile.h"

#include <QString>

#include <functional>

// Which device a serial port number stands for. The map lives in the
// settings store: driver ID "VARNO_DRAVO.Focuser", subkey "Ports", key
// "COM<n>" holding a device path (a /dev/serial/by-id/... path survives
// replugging). An unmapped COMn is /dev/ttyUSB<n-1>: COM1 is /dev/ttyUSB0.
struct PortMap {
    static QString defaultPath(int portNumber);
    static QString resolve(Profile& profile, int portNumber);
    static void assign(Profile& profile, int portNumber, const QString& devicePath);
    // resolve() on this profile, which must outlive it, in the form QtSerialPort takes.
    static std::function<QString(int)> resolver(Profile& profile);
};
