// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DriverError.h"

#include <QtGlobal>

// Alpaca's error numbers, which clients turn into the matching exceptions.
namespace alpaca::error_number {

inline constexpr int kNotImplemented = 0x400;
inline constexpr int kInvalidValue = 0x401;
inline constexpr int kNotConnected = 0x407;
inline constexpr int kInvalidOperation = 0x40B;
inline constexpr int kActionNotImplemented = 0x40C;
// The first of the numbers left to drivers for their own failures.
inline constexpr int kDriverError = 0x500;

// The Alpaca number of a driver error's meaning.
constexpr int fromDriver(quint32 driverNumber) {
    switch (driverNumber) {
    case ::error_number::kNotImplemented: return kNotImplemented;
    case ::error_number::kNotConnected: return kNotConnected;
    case ::error_number::kInvalidOperation: return kInvalidOperation;
    case ::error_number::kOutOfRange: return kInvalidValue;
    default: return kDriverError;
    }
}

}  // namespace alpaca::error_number
