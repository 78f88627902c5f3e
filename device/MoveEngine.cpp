// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/MoveEngine.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "core/Text.h"
#include "core/Trace.h"
#include "device/Exchange.h"
#include "device/Gate.h"
#include "device/LinkFailure.h"
#include "device/MovePieces.h"
#include "device/Protocol.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"

#include <QScopeGuard>

#include <cstdlib>
#include <limits>

namespace {

constexpr int kClosedPortPauseMs = 10;   // how often a move waiting for the port looks again
constexpr int kReleaseStopPauseMs = 20;  // lets the one-step stop reach the controller

// The pauses of one status-wait pass and the text of its retry message.
struct WaitShape {
    bool eventsFirst;
    int beforePosition;
    int positionToReply;
    int beforeStatus;
    int statusToReply;
    int afterStatus;
    const char* failureText;
};

constexpr WaitShape kButtonWait{.eventsFirst = true,
                                .beforePosition = 2,
                                .positionToReply = 5,
                                .beforeStatus = 2,
                                .statusToReply = 2,
                                .afterStatus = 0,
                                .failureText = "VARNO DRAVO did not respond to move command on Comm Port = "};
constexpr WaitShape kChunkWait{.eventsFirst = true,
                               .beforePosition = 5,
                               .positionToReply = 10,
                               .beforeStatus = 5,
                               .statusToReply = 5,
                               .afterStatus = 0,
                               .failureText = "VARNO DRAVO did not respond to RP/S command on Comm Port = "};
constexpr WaitShape kFinalWait{.eventsFirst = false,
                               .beforePosition = 5,
                               .positionToReply = 5,
                               .beforeStatus = 5,
                               .statusToReply = 5,
                               .afterStatus = 5,
                               .failureText = "VARNO DRAVO did not respond to RP/S-1 command on Comm Port = "};

enum class WaitResult { Idle, Released, Halted, Dropped };

// What ends a move early: a released hand-box button, or a client's halt.
enum class StopOn { Release, Halt };

// The direction and step-mode digits of a move.
struct MoveDigits {
    int direction;
    int mode;
};

QString digitsText(const MoveDigits& d, const QString& count) {
    return QString::number(d.direction) + " " + QString::number(d.mode) + " " + count;
}

void readPositionIntoWindow(DriverContext& ctx, int pauseMs) {
    ctx.state.g_lPosition = queryPosition(ctx, pauseMs);
    ctx.view().showPosition(ctx.state.g_lPosition);
}

void readFinalPosition(DriverContext& ctx) {
    try {
        readPositionIntoWindow(ctx, kReplyPauseMs);
    } catch (const SerialError&) {
        // The poll loop reads it again within a second.
    }
}

// The person let go of a button during a button move: stop the running
// move with a one-step move in the same direction.
bool buttonReleased(DriverContext& ctx) {
    const DriverState& s = ctx.state;
    return !s.g_bTempCompActive && s.g_lLastButton > 0 && !ctx.view().moveButtonHeld();
}

// Sends the one-step move that stops the motor.
void sendStop(DriverContext& ctx, const MoveDigits& digits) {
    sendCommand(ctx, protocol::move(digits.direction, digits.mode, 1));
}

void stopAfterRelease(DriverContext& ctx, const MoveDigits& digits) {
    sendStop(ctx, digits);
    PauseMs(ctx, kReleaseStopPauseMs);
    ctx.state.g_lPosition = queryPosition(ctx, kReplyPauseMs);
}

// One pass: position, then status. True while the controller still moves;
// an idle status ends the wait at once.
bool statusPass(DriverContext& ctx, const WaitShape& shape) {
    PauseMs(ctx, shape.beforePosition);
    readPositionIntoWindow(ctx, shape.positionToReply);
    PauseMs(ctx, shape.beforeStatus);
    const QByteArray status =
        query(ctx, protocol::kStatus, protocol::kStatusReply, protocol::ReplyShape::Digits, shape.statusToReply);
    const bool moving = status == protocol::kStatusMoving;
    if (moving && shape.afterStatus > 0) PauseMs(ctx, shape.afterStatus);
    return moving;
}

// Waits until the controller reports that it is not moving. Each failed
// exchange shows a retry message and recovers; the fifth drops the link.
// A released button ends the wait at once; a client's halt stops the motor
// and the wait goes on until it is idle.
WaitResult waitUntilIdle(DriverContext& ctx, const WaitShape& shape, int& failures, const MoveDigits& digits,
                         StopOn stopOn) {
    bool halted = false;
    for (;;) {
        FailedReply how = FailedReply::Lost;
        try {
            bool moving = true;
            while (moving) {
                if (shape.eventsFirst) ctx.runtime.processEvents();
                if (stopOn == StopOn::Release) {
                    TrafficEnd(ctx, TraceFilter::Always, "Wait to move!");
                    if (buttonReleased(ctx)) {
                        stopAfterRelease(ctx, digits);
                        return WaitResult::Released;
                    }
                } else if (ctx.moves().takeHalt() || (ctx.gate.closing() && !halted)) {
                    // The driver waits to end: the motor stops and the
                    // move ends where it is.
                    sendStop(ctx, digits);
                    halted = true;
                }
                moving = statusPass(ctx, shape);
            }
            return halted ? WaitResult::Halted : WaitResult::Idle;
        } catch (const SerialError& e) {
            // A shutdown closed the port under the wait: nothing failed.
            if (ctx.shuttingDown()) return WaitResult::Dropped;
            how = failedReply(e);
        }
        const RetryPolicy policy{shape.failureText, "VARNO DRAVO did not respond to move command on Comm Port = "};
        if (countFailure(ctx, policy, failures, how) == AfterFailure::Dropped) return WaitResult::Dropped;
    }
}

// A failed move command has no recovery of its own: the move is not sent
// and the next status wait finds out whether the link is still there.
bool sendMove(DriverContext& ctx, const MoveDigits& digits, qint32 steps) {
    try {
        sendCommand(ctx, protocol::move(digits.direction, digits.mode, steps));
        return true;
    } catch (const SerialError&) {
        return false;
    }
}

// While the port is closed a move waits for it to open again (a person may
// reconnect); it gives up only when the driver ends.
void waitForPort(DriverContext& ctx, int& failures) {
    failures = 0;
    PauseMs(ctx, kClosedPortPauseMs);
}

int stepMode(const DriverState& s) {
    return protocol::stepModeDigit(s.g_bHalfStep, s.g_bFullTorque);
}

void traceOutOfRange(DriverContext& ctx, qint32 target) {
    TrafficEnd(ctx, TraceFilter::MoveHalt, " (out of range but execute anyway = " + QString::number(target) + ")");
}

using End = ClientMoves::End;

// Sends the move in chunks, each once the controller is idle, and waits
// for the end. A newer client request or a halt drops the chunks not yet
// sent. Says how the move ended.
End runChunks(DriverContext& ctx, qint32 count) {
    DriverState& s = ctx.state;
    ClientMoves& moves = ctx.moves();
    MoveDigits digits{count >= 0 ? 1 : 0, stepMode(s)};
    // Where the controller's counter ends when the whole move is made.
    const qint32 end = s.g_lPosition + (s.g_bReverse ? -count : count);
    TrafficStart(ctx, TraceFilter::MoveHalt, "delta: " + QString::number(count));
    if (s.g_bReverse) digits.direction = 1 - digits.direction;
    qint32 remaining = std::abs(count);
    qint32 chunk = std::min(remaining, kMaxChunk);
    int failures = 0;
    bool halted = false;
    // A halt also ends a move that waits for a closed port; so does the
    // driver waiting to end.
    while (chunk != 0 && !halted && !moves.stopAsked() && !(ctx.gate.closing() && !ctx.serial.connected())) {
        const QString sentText = text::padded(chunk, 3);
        if (!ctx.serial.connected()) {
            waitForPort(ctx, failures);
        } else {
            const WaitResult wait = waitUntilIdle(ctx, kChunkWait, failures, digits, StopOn::Halt);
            halted = wait == WaitResult::Halted;
            // A request that came during the wait replaces the chunks not yet sent.
            if (wait == WaitResult::Idle && !moves.replaced() && sendMove(ctx, digits, chunk)) {
                failures = 0;
                remaining -= chunk;
                chunk = std::min(remaining, kMaxChunk);
            }
        }
        TrafficStart(ctx, TraceFilter::MoveHalt,
                     "step=: " + digitsText(digits, sentText) + "absgoto=" + QString::number(chunk));
        ctx.runtime.processEvents();
    }
    const bool replaced = moves.replaced();
    if (!ctx.serial.connected() || ctx.shuttingDown()) return End::LinkLost;
    failures = 0;
    const WaitResult wait = waitUntilIdle(ctx, kFinalWait, failures, digits, StopOn::Halt);
    if (wait == WaitResult::Dropped) return End::LinkLost;
    // The last position was read before the last status: unless it was
    // already the end, read where the motor stopped.
    if (s.g_lPosition != end) readFinalPosition(ctx);
    if (s.g_lPosition == end) return End::Reached;
    if (halted || wait == WaitResult::Halted || ctx.gate.closing()) return End::Halted;
    return replaced ? End::Replaced : End::Short;
}

// How far the travel reaches beyond target in the direction of steps;
// without bounds for a relative focuser.
qint64 roomBeyond(const DriverState& s, qint64 target, qint32 steps) {
    if (!s.g_bAbsolute) return std::numeric_limits<qint32>::max();
    return steps > 0 ? qint64(s.g_lMaxStep) - target : target;
}

// The motor moves of a client move to target: toward the side backlash
// sets when it is on, and on a relative focuser, when asked, in pieces of
// at most Max Increment.
std::vector<qint32> clientMovePieces(const DriverState& s, qint32 target, Increment increment) {
    const qint32 count = s.g_bAbsolute ? target - s.g_lPosition : target;
    const qint64 end = s.g_bAbsolute ? qint64(target) : qint64(s.g_lPosition) + target;
    const qint32 backlash = s.clientBacklash ? s.clientBacklashSteps : 0;
    const std::vector<qint32> approach = backlashPieces(count, backlash, roomBeyond(s, end, -backlash));
    if (s.g_bAbsolute || increment == Increment::Whole) return approach;
    std::vector<qint32> pieces;
    for (const qint32 part : approach)
        for (const qint32 piece : movePieces(part, s.g_lMaxInc)) pieces.push_back(piece);
    return pieces;
}

// A halt, a newer request or the driver's end between two pieces ends the
// move where the last piece left it.
std::optional<End> stopBetweenPieces(DriverContext& ctx) {
    ClientMoves& moves = ctx.moves();
    if (moves.takeHalt() || ctx.shuttingDown() || ctx.gate.closing()) return End::Halted;
    if (moves.replaced()) return End::Replaced;
    return std::nullopt;
}

// Each piece once the one before has ended where it should.
End runPieces(DriverContext& ctx, const std::vector<qint32>& pieces) {
    End end = End::Reached;
    for (std::size_t i = 0; i < pieces.size() && end == End::Reached; ++i) {
        if (i > 0) {
            if (const std::optional<End> stop = stopBetweenPieces(ctx)) return *stop;
        }
        end = runChunks(ctx, pieces[i]);
    }
    return end;
}

}  // namespace

void MoveFocuser(DriverContext& ctx, qint32 target, MoveKind compMove, MoveTarget kind) {
    DriverState& s = ctx.state;
    TrafficStart(ctx, TraceFilter::MoveHalt, "Move: " + QString::number(target));
    qint32 count = target;
    if (s.g_bAbsolute && kind == MoveTarget::AsSet)
        count = target - s.g_lPosition;
    else if (std::abs(target) > s.g_lMaxInc)
        traceOutOfRange(ctx, target);
    s.g_lLastMoveDelta = count;
    s.g_lLastMoveDir = count >= 0 ? 1 : 0;
    TrafficStart(ctx, TraceFilter::MoveHalt, "delta move1: " + QString::number(count));
    if (s.g_bReverse) {
        s.g_lLastMoveDir = 1 - s.g_lLastMoveDir;
        s.g_lLastMoveDelta = -s.g_lLastMoveDelta;
    }
    const MoveDigits digits{s.g_lLastMoveDir, stepMode(s)};
    qint32 steps = std::abs(s.g_lLastMoveDelta);
    const QString stepsText = text::padded(steps, 3);

    int failures = 0;
    ctx.pollCycle.deviceMoveRunning = true;
    const auto done = qScopeGuard([&ctx] { ctx.pollCycle.deviceMoveRunning = false; });
    while (steps != 0) {
        if (ctx.shuttingDown() || ctx.gate.closing()) return;
        if (!ctx.serial.connected()) {
            waitForPort(ctx, failures);
        } else if (waitUntilIdle(ctx, kButtonWait, failures, digits, StopOn::Release) == WaitResult::Released) {
            return;
        } else if (ctx.serial.connected() && sendMove(ctx, digits, steps)) {
            TrafficEnd(ctx, TraceFilter::Always, "Sent move1");
            ctx.moves().deviceMoveSent(compMove);
            if (compMove == MoveKind::Compensation && !s.g_bTempComp) return;
            steps = 0;
        }
        TrafficStart(ctx, TraceFilter::MoveHalt, "Move1 step=: " + digitsText(digits, stepsText));
        ctx.runtime.processEvents();
    }
    s.g_lPosition += s.g_lLastMoveDelta;
    s.g_dLastCompTemp = s.g_dTemperature;
}

namespace {

constexpr int kRestChecks = 50;  // status reads, 100 ms apart: a stop takes a step or two
constexpr int kRestCheckPauseMs = 100;

bool controllerMoving(DriverContext& ctx) {
    return query(ctx, protocol::kStatus, protocol::kStatusReply, protocol::ReplyShape::Digits, kReplyPauseMs) ==
           protocol::kStatusMoving;
}

}  // namespace

void BringMotorToRest(DriverContext& ctx) {
    if (!ctx.serial.connected()) return;
    try {
        if (controllerMoving(ctx)) {
            sendStop(ctx, MoveDigits{ctx.state.g_lLastMoveDir, stepMode(ctx.state)});
            for (int check = 0; check < kRestChecks && controllerMoving(ctx); ++check) ctx.gate.wait(kRestCheckPauseMs);
        }
        readPositionIntoWindow(ctx, kReplyPauseMs);
    } catch (const SerialError&) {}
}

void ExecuteClientMove(DriverContext& ctx) {
    ClientMoves& moves = ctx.moves();
    const std::optional<qint32> target = moves.take();
    if (!target) return;
    DriverState& s = ctx.state;
    TrafficStart(ctx, TraceFilter::MoveHalt, "Move: " + QString::number(*target));
    // Carried out while host compensation runs, as clients of interface
    // version 3 and later expect; the poll loop keeps the two apart.
    if (!s.g_bAbsolute && moves.increment() == Increment::Whole && std::abs(*target) > s.g_lMaxInc) {
        traceOutOfRange(ctx, *target);
        // It moved nothing, so compensation keeps counting from where it was.
        return moves.finish(End::Refused, DriverError{error_number::kOutOfRange, "Move: " + kOutOfRangeText});
    }
    const End end = runPieces(ctx, clientMovePieces(s, *target, moves.increment()));
    s.g_dLastCompTemp = s.g_dTemperature;
    moves.finish(end);
}

bool MoveUnderWay(const DriverContext& ctx) {
    return ctx.moves().underWay() || ctx.pollCycle.deviceMoveRunning;
}
