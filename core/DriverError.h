// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// An error the driver reports to a client: its number and description.
struct DriverError {
    quint32 number;
    QString description;
};

inline const QString kErrorSource = QStringLiteral("ASCOM VARNO_DRAVO");

namespace error_number {
inline constexpr quint32 kNotImplemented = 0x80040400;
inline constexpr quint32 kNotConnected = 0x80040402;
inline constexpr quint32 kOutOfRange = 0x80040405;
inline constexpr quint32 kInvalidOperation = 0x8004040B;
// Any other failure of the driver, reported with the text the person saw.
inline constexpr quint32 kDriverError = 0x80040500;
}  // namespace error_number

inline const QString kOutOfRangeText = QStringLiteral("The property value is out of range");

// The refusal of what this driver does not carry out, named as the
// interface names it ("Property Position", "Method CommandBlind").
inline DriverError notImplemented(const QString& what) {
    return {error_number::kNotImplemented, what + " is not implemented by this telescope driver object."};
}
