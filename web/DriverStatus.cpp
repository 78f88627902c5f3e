// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/DriverStatus.h"

#include "core/DriverContext.h"
#include "platform/SerialPort.h"

#include <utility>

namespace web {

QJsonObject statusMessage(const DriverStatus& status) {
    return {
        {"type", "state"},         {"connecting", status.connecting}, {"linked", status.linked},
        {"moving", status.moving}, {"clients", status.clients},       {"failure", status.failure},
    };
}

StatusWatch::StatusWatch(DriverContext& ctx, std::function<void(const DriverStatus&)> changed)
    : ctx_(ctx), changed_(std::move(changed)), motor_(ctx) {}

StatusWatch::~StatusWatch() {
    setOn(false);
}

void StatusWatch::setOn(bool on) {
    if (on && timer_ < 0) {
        status_ = read();
        schedule();
    } else if (!on && timer_ >= 0) {
        ctx_.runtime.stopTimer(std::exchange(timer_, -1));
    }
}

void StatusWatch::check() {
    if (timer_ < 0) return;
    const DriverStatus now = read();
    if (now == status_) return;
    status_ = now;
    schedule();
    changed_(status_);
}

// Idle, the watch costs one look a second; the page still hears at once of
// what begins with device work (a link, a move), which check() is called at.
void StatusWatch::schedule() {
    const int period = status_.connecting || status_.moving ? kBusyCheckMs : kQuietCheckMs;
    if (timer_ >= 0 && period == periodMs_) return;
    if (timer_ >= 0) ctx_.runtime.stopTimer(timer_);
    timer_ = ctx_.runtime.startTimer(period, [this] { check(); });
    periodMs_ = period;
}

DriverStatus StatusWatch::read() {
    DriverStatus now;
    now.connecting = ctx_.connection.running;
    now.linked = ctx_.serial.connected() && !now.connecting;
    now.clients = ctx_.linkedClients;
    if (!now.linked && !now.connecting) now.failure = ctx_.connection.failure;
    now.moving = motor_.moving(now.linked);
    return now;
}

}  // namespace web
