// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/MovePieces.h"

#include <algorithm>
#include <cstdlib>

std::vector<qint32> movePieces(qint32 count, qint32 maxIncrement) {
    const qint64 piece = std::max<qint64>(1, maxIncrement);
    const qint64 sign = count < 0 ? -1 : 1;
    std::vector<qint32> pieces;
    qint64 remaining = std::llabs(qint64(count));
    do {
        const qint64 steps = std::min(remaining, piece);
        pieces.push_back(qint32(sign * steps));
        remaining -= steps;
    } while (remaining > 0);
    return pieces;
}

std::vector<qint32> backlashPieces(qint32 count, qint32 backlash, qint64 room) {
    const bool fromTheOtherSide = (count < 0 && backlash > 0) || (count > 0 && backlash < 0);
    const qint64 past = std::min<qint64>(std::llabs(qint64(backlash)), std::max<qint64>(0, room));
    if (!fromTheOtherSide || past == 0) return {count};
    const qint64 back = backlash > 0 ? past : -past;
    return {qint32(qint64(count) - back), qint32(back)};
}
