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
