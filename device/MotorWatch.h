// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>

class DriverContext;

// Whether the motor moves, whoever drives it. A move the driver drives is
// read from its move flags. One the controller runs by itself (a stored
// position's Goto, its own compensation, a hand-box step once sent) shows
// only in the position it reports, so the motor also counts as moving
// until the position has kept still for kStillMs. The position taken while
// linking is no move.
class MotorWatch {
public:
    static constexpr int kStillMs = 2000;  // two of the once-a-second position reads

    explicit MotorWatch(const DriverContext& ctx) : ctx_(ctx) {}

    // Read now, with linked saying whether the controller is on line; read
    // at least once a second, so that no position read goes unseen.
    bool moving(bool linked);
    // What the position did so far was a move that has ended: only a
    // change from here on counts.
    void settle();

private:
    const DriverContext& ctx_;
    // The position last read while linked, and when it last changed.
    std::optional<qint32> position_;
    std::optional<qint64> movedMs_;
};
