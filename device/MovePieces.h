#pragma once

#include <QtGlobal>

#include <vector>

// The signed step counts a relative move of count is carried out in when
// it is larger than the Max Increment setting: pieces of maxIncrement
// steps (at least one) in its direction, the last one what remains. A move
// within the increment is one piece.
std::vector<qint32> movePieces(qint32 count, qint32 maxIncrement);
