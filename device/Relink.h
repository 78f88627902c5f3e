// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>

class DriverContext;

// Headless and in INDI mode nobody is there to tick Connect again: a link
// lost to failures (not ended by a person or a client) is made again, for
// the clients that were linked, once the controller answers. Every
// kIntervalMs it makes one normal connection attempt, with its messages,
// for kGiveUpMs after the loss; it stops once the port is open again, or
// no client holds the link any more. The RelinkLost setting switches it
// off. Constructing one attaches it to its context.
class Relink {
public:
    static constexpr int kIntervalMs = 5000;          // between two attempts
    static constexpr qint64 kGiveUpMs = 10 * 60'000;  // after the loss, the last attempt

    explicit Relink(DriverContext& ctx);
    ~Relink();
    Relink(const Relink&) = delete;
    Relink& operator=(const Relink&) = delete;

private:
    void check();
    bool wanted() const;

    DriverContext& ctx_;
    int timer_ = -1;
    // When the link was lost, while attempts go on.
    std::optional<qint64> lostAtMs_;
};
