// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/ClientMoves.h"

#include <QtGlobal>

class DriverContext;

// What a move's target is: a position when the focuser is absolute (as the
// setting says), or always a signed step count.
enum class MoveTarget { AsSet, Steps };

// A move the driver decides on itself: a hand-box button step or a
// temperature-compensation step. Sends the whole move as one command once
// the controller is idle, and returns without waiting for it.
void MoveFocuser(DriverContext& ctx, qint32 target, MoveKind compMove, MoveTarget kind = MoveTarget::AsSet);

// The client move that waits (ClientMoves::take), run by the poll loop:
// sent in chunks of at most 999 steps, each once the controller is idle;
// returns when the controller has stopped, the move's ticket ended with
// how it went (refused, for one the poll loop cannot carry out). Nothing
// happens when no move waits.
void ExecuteClientMove(DriverContext& ctx);

// The motor is driven: a client move waits or runs, or a hand-box or
// compensation move waits to send its command.
bool MoveUnderWay(const DriverContext& ctx);

// Before the driver ends: a move the controller still runs on its own (a
// hand-box move, a stored position's goto) is stopped, and where the motor
// came to rest is read into the state. A controller that does not answer
// leaves the position as it was.
void BringMotorToRest(DriverContext& ctx);

// The largest step count of one client-move command (three digits).
inline constexpr qint32 kMaxChunk = 999;
