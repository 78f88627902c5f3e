#pragma once

#include "core/DriverError.h"

#include <QtGlobal>

#include <optional>

class DriverContext;

// What a move's target is: a position when the focuser is absolute (as the
// setting says), or always a signed step count.
enum class MoveTarget { AsSet, Steps };

// A move the driver decides on itself: a hand-box button step (compMove 0)
// or a temperature-compensation step (compMove 1). Sends the whole move as
// one command once the controller is idle, and returns without waiting for it.
void MoveFocuser(DriverContext& ctx, qint32 target, qint32 compMove,
                 MoveTarget kind = MoveTarget::AsSet);

// A move a client asked for, run by the poll loop: sent in chunks of at most
// 999 steps, each once the controller is idle; returns when the controller
// has stopped. A refused move comes back as the error the client is owed.
std::optional<DriverError> ExecuteClientMove(DriverContext& ctx, qint32 target);

// Before the driver ends: a move the controller still runs on its own (a
// hand-box move, a stored position's goto) is stopped, and where the motor
// came to rest is read into the state. A controller that does not answer
// leaves the position as it was.
void BringMotorToRest(DriverContext& ctx);

// The largest step count of one client-move command (three digits).
inline constexpr qint32 kMaxChunk = 999;
