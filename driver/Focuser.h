// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DriverError.h"
#include "core/Lifetime.h"
#include "device/ClientMoves.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class DriverContext;

// The object a client drives the focuser through. Every client has its
// own; all share the one driver state and controller, so an object keeps
// nothing but its place in the client count and whether its client has
// linked. The driver stays linked while any client is. Members that fail
// throw DriverError. Moves only queue: the poll loop carries them out, and
// the ticket a move returns tells how it ended (device/ClientMoves).
class Focuser {
public:
    explicit Focuser(DriverContext& ctx);
    ~Focuser();
    Focuser(const Focuser&) = delete;
    Focuser& operator=(const Focuser&) = delete;

    bool Absolute();
    bool IsMoving();
    bool Link();
    void setLink(bool value);
    qint32 MaxIncrement();
    qint32 MaxStep();
    qint32 Position();
    double StepSize();
    bool TempComp();
    void setTempComp(bool value);
    bool TempCompAvailable();
    double Temperature();
    void Halt();
    void SetupDialog();
    // A refusal by the poll loop is also thrown at this client's next call,
    // unless its transport heard it first (endHeard). A relative move
    // above Max Increment is refused, unless taken in pieces, which any
    // move within the travel may be.
    ClientMoves::Ticket Move(qint32 target, Increment increment = Increment::Whole);
    // One host temperature-compensation step; needs no link.
    void do_tempcomp();
    // Not a member of the interface: the Reverse setting, which swaps the
    // direction of every move from the next one on (INDI's
    // FOCUS_REVERSE_MOTION).
    void setReverse(bool value);
    // Not a member of the interface either: the controller counts from
    // position from now on, as the setup dialog's Reset Position makes it
    // (INDI's FOCUS_SYNC). Absolute focusers only; refused while moving.
    void sync(qint32 position);
    // Nor these: a Dravo2's stored positions (INDI's presets). The
    // controller moves to a slot on its own; the current position goes
    // into a slot, which is read back. Refused while moving, and by a
    // controller without stored positions.
    void gotoStored(int slot);
    void storeCurrent(int slot);
    // A stored position's description, as the hand box keeps it.
    void describeStored(int slot, const QString& text);
    // Nor this: the settings file as it now stands, hand edits included
    // (INDI's CONFIG_LOAD). The controller's counter stays what the link
    // reads, and its motor settings are sent again. Refused while moving.
    void reloadSettings();

    // This client has linked and not unlinked since, whether or not the
    // driver's link is still up.
    bool linked() const { return linked_; }
    // Linked, and the driver's link and port up: what Link reads, untraced,
    // for a transport that shows the link as it changes.
    bool connected() const { return connectedNow(); }
    // What IsMoving reads: what moves the motor, a client move queued or
    // under way or a hand-box or compensation move. Untraced, for a
    // transport that shows it as it changes.
    bool moving() const;
    // What TempComp reads, untraced: host compensation allowed, with a
    // sensor, and the controller not compensating itself.
    bool hostCompensating() const;
    // This client's transport heard how the move of this ticket ended.
    void endHeard(const ClientMoves::Ticket& ticket);
    // How a link went: nothing, or why it failed.
    using LinkDone = std::function<void(const std::optional<DriverError>& failure)>;
    // Links this client and tells done how it went: at once, or, while a
    // connection attempt runs (further down this one thread's stack, where
    // waiting for it would never end), once that attempt has ended, with
    // its outcome. Nothing is told when this object has gone by then.
    void linkThen(LinkDone done);

private:
    bool connectedNow() const;
    void CheckConnected();
    void requireOpenPort();
    void markLinked();
    void link();
    void unlink();
    void reportRefusedMove();
    void joinConnection();
    void requireStoredPositions(const QString& member, int slot);

    DriverContext& ctx_;
    bool linked_ = false;
    // This client's last move, until its first call after the end (which
    // throws the refusal, if it was refused).
    ClientMoves::Ticket move_;
    Lifetime lifetime_;
};
