// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Runtime.h"

#include <functional>
#include <utility>

// A client calling the driver on a runtime timer of its own, as a real one
// polls IsMoving: its calls are served wherever the driver lets events run,
// in the middle of a move too, as they are when they come over the network.
class PollingClient {
public:
    PollingClient(Runtime& runtime, int intervalMs) : runtime_(runtime), intervalMs_(intervalMs) {}
    // Calls call every interval for as long as the client lives.
    PollingClient(Runtime& runtime, int intervalMs, std::function<void()> call) : PollingClient(runtime, intervalMs) {
        start([call = std::move(call)] {
            call();
            return true;
        });
    }
    ~PollingClient() { stop(); }
    PollingClient(const PollingClient&) = delete;
    PollingClient& operator=(const PollingClient&) = delete;

    // poll runs every interval until it returns false.
    void start(std::function<bool()> poll) {
        stop();
        timer_ = runtime_.startTimer(intervalMs_, [this, poll = std::move(poll)] {
            if (!poll()) stop();
        });
    }
    // call runs once, an interval from now, as a client's one request.
    void once(std::function<void()> call) {
        start([this, call = std::move(call)] {
            stop();
            call();
            return false;
        });
    }
    void stop() {
        if (timer_ >= 0) runtime_.stopTimer(std::exchange(timer_, -1));
    }
    bool running() const { return timer_ >= 0; }

private:
    Runtime& runtime_;
    const int intervalMs_;
    int timer_ = -1;
};
