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
