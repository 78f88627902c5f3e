// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "device/Gate.h"

// The poll timer (the hand box's timer control, whose ticks drive the poll
// cycle) is switched here and nowhere else: on at the end of the start-up,
// off for good at shutdown, and off for the scope of a pause however that
// scope ends. Inline: every 10 ms tick takes one.
class PollTimerPause {
public:
    // How a pause leaves the timer: as it found it, or on (the poll loop
    // goes on after a tick, or after a setup flow). While the driver is
    // ending it stays off either way.
    enum class Then { Restore, Resume };

    explicit PollTimerPause(DriverContext& ctx, Then then = Then::Restore)
        : ctx_(ctx), view_(ctx.view()), onAfter_(then == Then::Resume || view_.pollTimerEnabled()) {
        view_.setPollTimerEnabled(false);
    }
    ~PollTimerPause() {
        // A tick would only keep the ending waiting.
        const bool ending = ctx_.shuttingDown() || ctx_.gate.closing();
        if (onAfter_ && !ending) view_.setPollTimerEnabled(true);
    }
    PollTimerPause(const PollTimerPause&) = delete;
    PollTimerPause& operator=(const PollTimerPause&) = delete;

private:
    DriverContext& ctx_;
    DeviceView& view_;
    bool onAfter_;
};

inline void StartPollTimer(DriverContext& ctx) {
    ctx.view().setPollTimerEnabled(true);
}

inline void StopPollTimer(DriverContext& ctx) {
    ctx.view().setPollTimerEnabled(false);
}
