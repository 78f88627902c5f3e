// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <vector>

// The signed step counts a relative move of count is carried out in when
// it is larger than the Max Increment setting: pieces of maxIncrement
// steps (at least one) in its direction, the last one what remains. A move
// within the increment is one piece.
std::vector<qint32> movePieces(qint32 count, qint32 maxIncrement);

// The signed step counts a client move of count steps is carried out in
// so that it ends toward the side backlash's sign gives: a move from the
// other side goes past its target by |backlash| steps, at most room (how
// far the travel reaches beyond the target that way), and comes back. A
// move from the set side, or without backlash or room, is one piece.
std::vector<qint32> backlashPieces(qint32 count, qint32 backlash, qint64 room);
