// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every text the driver sends to the controller, and the parsing of its
// replies. This file knows nothing about windows, state or the serial port:
// it only builds command texts and reads reply texts.

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace protocol {

// Housekeeping.
inline const QByteArray kOpenLink = "#";     // sent once after opening, before identifying
inline const QByteArray kIdentify = "\x06";  // ACK byte; a controller answers "S"
inline const QByteArray kIdentifyReply = "S";
inline const QByteArray kRecovery = "###";  // after a failed exchange
inline const QByteArray kStatus = "S";      // reply "1" while a move runs
inline const QByteArray kStatusMoving = "1";

// Queries and the lengths of their replies, in characters.
inline const QByteArray kReadPosition = ":RP";
inline constexpr int kPositionReply = 7;
inline const QByteArray kReadTemperature = ":RT";
inline constexpr int kTemperatureReply = 4;
inline const QByteArray kNoSensorReply = "-888";
inline constexpr int kStatusReply = 1;
inline constexpr int kIdentifyReplyLength = 1;
inline const QByteArray kReadCompTemperatureStep = ":RA";
inline constexpr int kCompTemperatureStepReply = 4;
inline const QByteArray kReadCompSteps = ":RB";
inline constexpr int kCompStepsReply = 3;
inline const QByteArray kReadCompBacklash = ":RE";
inline constexpr int kCompBacklashReply = 3;
inline const QByteArray kReadCompAveraging = ":RH";
inline constexpr int kCompAveragingReply = 2;
inline const QByteArray kReadLastCompTemperature = ":RI";
inline constexpr int kLastCompTemperatureReply = 4;
inline const QByteArray kReadCompMode = ":RG";
inline constexpr int kCompModeReply = 1;
inline constexpr int kStoredPositionReply = 7;

// Relative move of steps (never negative: the direction travels in its digit).
// direction: 1 towards higher positions, 0 towards lower ones.
QByteArray move(int directionDigit, int modeDigit, qint32 steps);
// Step-mode digit: "0" normal, "1" half step, "2" full torque (full torque wins).
int stepModeDigit(bool halfStep, bool fullTorque);

// Motor settings.
QByteArray setPosition(qint32 position);  // ":CP" with an explicitly signed six-digit field
QByteArray stepTime(qint32 ms);           // ":CO", step pulse on-time
QByteArray stepTimeOff(qint32 ms);        // ":CF", step pulse off-time
QByteArray maxStepRate(qint32 ms);        // ":CS", shortest allowed step time
QByteArray phaseOrder(qint32 phase);      // ":CW", motor phase order 0 to 3
// Coil switch-off: the connection and the setup send it closed with '#',
// the poll loop without.
QByteArray coilsOff(bool off);
QByteArray coilsOffUnterminated(bool off);

// Stored positions (slot 0 to 4).
QByteArray storePosition(int slot);       // ":CQn"
QByteArray readStoredPosition(int slot);  // ":RQn", 7-character reply
QByteArray gotoStoredPosition(int slot);  // ":Gn"

// The controller's own temperature compensation.
QByteArray compTemperatureStep(int tenths);  // ":TT", explicitly signed "000"
QByteArray compSteps(int steps);             // ":TS"
QByteArray compBacklash(int steps);          // ":TB"
QByteArray compAveraging(int seconds);       // ":TC", two digits
QByteArray compMode(int mode);               // ":TA" + digit, no '#'
inline const QByteArray kPrimeForManual = ":TA0#";

// The form a reply must have, character for character, to be taken as the
// answer to its command. A late reply of another command, or stray bytes,
// do not pass.
enum class ReplyShape {
    Text,         // compared as text: identification, compensation mode
    Signed,       // '+' or '-', then digits: positions, the compensation step
    Temperature,  // digits, or '-' and digits: ":RT", ":RI"
    Digits,       // digits only: the status, the other compensation values
};
bool hasShape(const QByteArray& reply, ReplyShape shape);

// A numeric reply: a signed decimal with leading zeros ("+020000", "0215",
// "-015"); nothing when the text is not such a number.
std::optional<qint32> parseNumber(const QByteArray& reply);
// A temperature reply in tenths of a degree Celsius, as degrees Celsius.
std::optional<double> parseTenths(const QByteArray& reply);

}  // namespace protocol
