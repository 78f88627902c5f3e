// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Protocol.h"

#include <algorithm>

#include "core/Text.h"

#include <QString>

namespace protocol {
namespace {

QByteArray field(qint64 value, int digits) {
    return text::padded(value, digits).toLatin1();
}

QByteArray signedField(qint64 value, int digits) {
    return (value >= 0 ? "+" : "") + field(value, digits);
}

QByteArray withValue(const char* code, const QByteArray& value) {
    return QByteArray(code) + value + "#";
}

// Views, not copies: every reply of the once-a-second reading comes here.
bool allDigits(QByteArrayView digits) {
    return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

QByteArray move(int directionDigit, int modeDigit, qint32 steps) {
    return withValue(":F", field(directionDigit, 1) + field(modeDigit, 1) + field(steps, 3));
}

int stepModeDigit(bool halfStep, bool fullTorque) {
    if (fullTorque) return 2;
    return halfStep ? 1 : 0;
}

QByteArray setPosition(qint32 position) {
    return withValue(":CP", signedField(position, 6));
}

QByteArray stepTime(qint32 ms) {
    return withValue(":CO", field(ms, 3));
}

QByteArray stepTimeOff(qint32 ms) {
    return withValue(":CF", field(ms, 3));
}

QByteArray maxStepRate(qint32 ms) {
    return withValue(":CS", field(ms, 3));
}

QByteArray phaseOrder(qint32 phase) {
    return withValue(":CW", field(phase, 1));
}

QByteArray coilsOff(bool off) {
    return coilsOffUnterminated(off) + "#";
}

QByteArray coilsOffUnterminated(bool off) {
    return off ? ":CC1" : ":CC0";
}

QByteArray storePosition(int slot) {
    return ":CQ" + field(slot, 1);
}

QByteArray readStoredPosition(int slot) {
    return ":RQ" + field(slot, 1);
}

QByteArray gotoStoredPosition(int slot) {
    return ":G" + field(slot, 1);
}

QByteArray compTemperatureStep(int tenths) {
    return withValue(":TT", signedField(tenths, 3));
}

QByteArray compSteps(int steps) {
    return withValue(":TS", field(steps, 3));
}

QByteArray compBacklash(int steps) {
    return withValue(":TB", field(steps, 3));
}

QByteArray compAveraging(int seconds) {
    return withValue(":TC", field(seconds, 2));
}

QByteArray compMode(int mode) {
    return ":TA" + field(mode, 1);
}

bool hasShape(const QByteArray& reply, ReplyShape shape) {
    if (shape == ReplyShape::Text) return true;
    const bool sign = !reply.isEmpty() && (reply[0] == '+' || reply[0] == '-');
    if (shape == ReplyShape::Signed && !sign) return false;
    if (shape == ReplyShape::Temperature && sign && reply[0] != '-') return false;
    if (shape == ReplyShape::Digits && sign) return false;
    return allDigits(QByteArrayView(reply).sliced(sign ? 1 : 0));
}

std::optional<qint32> parseNumber(const QByteArray& reply) {
    const QByteArrayView t = QByteArrayView(reply).trimmed();
    const bool sign = t.startsWith('+') || t.startsWith('-');
    if (!allDigits(t.sliced(sign ? 1 : 0))) return std::nullopt;
    bool ok = false;
    const qint32 value = t.toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

std::optional<double> parseTenths(const QByteArray& reply) {
    if (auto tenths = parseNumber(reply)) return *tenths / 10.0;
    return std::nullopt;
}

}  // namespace protocol
