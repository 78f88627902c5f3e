#pragma once

class DriverContext;

// The poll timer (the hand box's timer control, whose ticks drive the poll
// cycle) is switched here and nowhere else: on at the end of the start-up,
// off for good at shutdown, and off for the scope of a pause however that
// scope ends.
class PollTimerPause {
public:
    // How a pause leaves the timer: as it found it, or on (the poll loop
    // goes on after a tick, or after a setup flow). While the driver is
    // ending it stays off either way.
    enum class Then { Restore, Resume };

    explicit PollTimerPause(DriverContext& ctx, Then then = Then::Restore);
    ~PollTimerPause();
    PollTimerPause(const PollTimerPause&) = delete;
    PollTimerPause& operator=(const PollTimerPause&) = delete;

private:
    DriverContext& ctx_;
    bool onAfter_;
};

void StartPollTimer(DriverContext& ctx);
void StopPollTimer(DriverContext& ctx);
