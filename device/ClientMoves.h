// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DriverError.h"
#include "core/DriverState.h"
#include "platform/Subscription.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class DriverContext;

// What the driver moves on its own, beside client moves (MoveFocuser's
// compMove): a hand-box button's step, or a temperature-compensation step.
enum class MoveKind : qint32 { HandBox = 0, Compensation = 1 };

// How a relative move larger than the Max Increment setting is taken: as
// one move, which the poll loop refuses, or in pieces of at most that
// many steps, one after the other.
enum class Increment { Whole, InPieces };

// The moves clients ask for, each from its request to its outcome.
//
// A transport asks for a move and holds the ticket it gets back; the
// ticket's outcome is empty until the move has ended, then says how and
// where. The poll loop carries moves out (device/MoveEngine): it takes the
// move that waits, asks along the way whether to stop, and finishes it
// with how it went. One move runs at a time; a newer request, whoever's,
// replaces the one that waits or runs. A move the device makes of several
// motor moves (pieces of a long move, an approach from one side) is still
// one ticket, which ends once.
//
// The state's g_bMovePending, g_lMoveTarget and g_bmoving are written here
// and nowhere else. Constructing one attaches it to its context
// (DriverContext::moves).
class ClientMoves {
public:
    // Who asked: any token that tells clients apart (a Focuser).
    using Client = const void*;
    // The person at a view (the page's or the hand box's Stop), as a halt's by.
    static Client person();

    enum class End {
        Reached,               // at its target
        Halted,                // by a client or a person (by), or by the driver ending (by nobody)
        Replaced,              // by a newer request (by)
        HandBoxTookOver,       // a person's button step moved the motor meanwhile
        CompensationTookOver,  // so did a compensation step
        LinkLost,              // the link went
        Short,                 // short of its target, for want of replies
        Refused,               // not carried out, for error
    };
    struct Outcome {
        End end;
        // Where the motor was when the move ended, as last read.
        qint32 position;
        Client by = nullptr;
        std::optional<DriverError> error;
    };

    // One move asked for, as its client holds it; empty when none was.
    class Ticket {
    public:
        Ticket() = default;
        explicit operator bool() const { return move_ != nullptr; }
        bool operator==(const Ticket&) const = default;

    private:
        friend class ClientMoves;
        struct Move;
        explicit Ticket(std::shared_ptr<Move> move) : move_(std::move(move)) {}
        std::shared_ptr<Move> move_;
    };
    using EndListener = std::function<void(const Ticket& ticket, const Outcome& outcome)>;

    explicit ClientMoves(DriverContext& ctx);
    ~ClientMoves();
    ClientMoves(const ClientMoves&) = delete;
    ClientMoves& operator=(const ClientMoves&) = delete;

    // Transport side.
    // Queues a move to target; one that waits ends Replaced at once.
    Ticket request(Client client, qint32 target, Increment increment = Increment::Whole);
    // Stops the running move at once and drops one that waits, whoever's.
    void halt(Client client);
    std::optional<Outcome> outcome(const Ticket& ticket) const;
    // Told of every move's end, as it ends (deep inside device work: a
    // listener only records and tells, and starts nothing).
    Subscription onEnd(EndListener listener) { return endListeners_.add(std::move(listener)); }
    // A move waits or runs.
    bool underWay() const { return waiting_ || running_; }

    // Device side.
    // The move that waits, now running: its target. Nothing when none waits.
    std::optional<qint32> take();
    // How the running move takes a relative count above Max Increment.
    Increment increment() const;
    // The running move is to stop: a halt (or the link's loss) asked, a
    // newer request waits, or the driver shuts down.
    bool stopAsked() const;
    // A halt came since the last call: the motor is to stop (once for each).
    bool takeHalt();
    // A newer request waits to replace the running move.
    bool replaced() const { return waiting_ != nullptr; }
    // A hand-box or compensation move was sent while a move waited or ran.
    void deviceMoveSent(MoveKind kind);
    // The running move has ended: how, and for a refusal why. Short of its
    // target after a hand-box or compensation move, it was taken over.
    void finish(End end, std::optional<DriverError> refusal = std::nullopt);
    // The link went: a move that waits ends now, the running one is asked
    // to stop.
    void linkLost();

    // The poll loop's busy flag (g_bmoving), up for a tick's scope.
    class Busy {
    public:
        explicit Busy(ClientMoves& moves) : state_(moves.state_) { state_.g_bmoving = true; }
        ~Busy() { state_.g_bmoving = false; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        DriverState& state_;
    };

private:
    void end(std::shared_ptr<Ticket::Move> move, Outcome outcome);
    void endWaiting(End end, Client by);

    DriverContext& ctx_;
    DriverState& state_;
    std::shared_ptr<Ticket::Move> waiting_;
    std::shared_ptr<Ticket::Move> running_;
    // What happened to the running move meanwhile.
    bool haltPending_ = false;
    Client haltedBy_ = nullptr;
    Client replacedBy_ = nullptr;
    Subscribers<const Ticket&, const Outcome&> endListeners_;
};
