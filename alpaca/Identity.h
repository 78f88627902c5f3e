// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SettingsKeys.h"

#include <QString>

// How the driver names itself to Alpaca clients and on its pages.
namespace alpaca {

inline const QString kDeviceName = QStringLiteral("VARNO DRAVO");
inline const QString kDeviceDescription = kDriverDescription;
inline const QString kDriverInfo = QStringLiteral(
    "VARNO DRAVO focuser driver: drives the VARNO DRAVO stepper focuser controller on a serial "
    "port and serves it to ASCOM Alpaca clients as focuser 0.");
inline const QString kDriverVersion = QStringLiteral(DRAVO_VERSION);
// "major.minor", the form the interface gives DriverVersion.
inline const QString kInterfaceDriverVersion = kDriverVersion.section(u'.', 0, 1);
inline const QString kManufacturer = QStringLiteral("VARNO");
inline const QString kServerName = QStringLiteral("VARNO DRAVO Focuser Driver");
// IFocuserV4: Connect, Disconnect, Connecting and DeviceState beside the classic members.
inline constexpr int kInterfaceVersion = 4;

}  // namespace alpaca
