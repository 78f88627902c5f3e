// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The controller's fixed-length reply texts. Values that do not fit the
// width are held at the largest value that does, so a reply never changes
// its length.
namespace sim::replies {

// Sign and six digits: "+020000", "-001234" (positions and stored slots).
QByteArray position(qint64 steps);
// Four characters of tenths of a degree Celsius: "0215", "-015"; the
// no-probe marker "-888" when there is no reading.
QByteArray temperature(std::optional<double> celsius);
// Sign and three digits: "+015", "-007".
QByteArray signed3(int value);
// Zero-padded unsigned digits: digits(5, 3) is "005".
QByteArray digits(int value, int width);

}  // namespace sim::replies
