// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Replies.h"

#include <algorithm>
#include <cmath>

namespace sim::replies {

namespace {

QByteArray withSign(qint64 value, int width) {
    const qint64 largest = static_cast<qint64>(std::pow(10, width)) - 1;
    const qint64 held = std::clamp(value, -largest, largest);
    return (held < 0 ? "-" : "+") + QByteArray::number(std::abs(held)).rightJustified(width, '0');
}

}  // namespace

QByteArray position(qint64 steps) {
    return withSign(steps, 6);
}

QByteArray temperature(std::optional<double> celsius) {
    if (!celsius) return "-888";
    const qint64 tenths = std::clamp<qint64>(std::llround(*celsius * 10), -999, 9999);
    if (tenths < 0) return "-" + QByteArray::number(-tenths).rightJustified(3, '0');
    return QByteArray::number(tenths).rightJustified(4, '0');
}

QByteArray signed3(int value) {
    return withSign(value, 3);
}

QByteArray digits(int value, int width) {
    const qint64 largest = static_cast<qint64>(std::pow(10, width)) - 1;
    return QByteArray::number(std::clamp<qint64>(value, 0, largest)).rightJustified(width, '0');
}

}  // namespace sim::replies
