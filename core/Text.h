// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Conversions between the driver's values and the texts it stores, shows
// and traces. Whole numbers round a fraction to the nearest integer with a
// half going to the even neighbour (12.5 is 12, 13.5 is 14).

#include <QString>
#include <QtGlobal>

#include <optional>

namespace text {

// "True" / "False", as booleans are stored and traced.
QString boolText(bool value);
// A stored boolean: "True"/"False" in any case, or a number (non-zero is True).
std::optional<bool> toBool(const QString& text);
// A decimal number, surrounding blanks allowed; nothing for any other text.
std::optional<double> toReal(const QString& text);
// A whole 32-bit number (fractions rounded half to even); nothing when out of range.
std::optional<qint32> toWhole(const QString& text);
// Nearest integer, a half to the even neighbour.
qint64 roundHalfEven(double value);

// Digits padded on the left with zeros to at least minDigits, never cut;
// a negative value gets its '-' in front ("000": 5 -> "005", -15 -> "-015").
QString padded(qint64 value, int minDigits);
// A number with at least minIntDigits integer digits and exactly decimals
// decimals ("0.0", "00.0"); with decimals 0 and trailingPoint, "0000." style.
QString fixed(double value, int minIntDigits, int decimals, bool trailingPoint = false);
// Plain decimal text of a double with up to 15 significant digits and no
// trailing zeros, as numbers appear in traces.
QString number(double value);

// True when both hold the very same characters in memory, and so the same
// text: what a display check that runs on every poll tick asks instead of
// comparing texts. Copies of one text hold the same characters.
inline bool sameCharacters(const QString& a, const QString& b) {
    return a.constData() == b.constData() && a.size() == b.size();
}

}  // namespace text
