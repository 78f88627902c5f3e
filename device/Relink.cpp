// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Relink.h"

#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "device/Connection.h"
#include "device/Gate.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"

#include <utility>

Relink::Relink(DriverContext& ctx) : ctx_(ctx) {
    timer_ = ctx_.runtime.startTimer(kIntervalMs, [this] { check(); });
}

Relink::~Relink() {
    ctx_.runtime.stopTimer(timer_);
}

// Someone still holds the link and its port is closed.
bool Relink::wanted() const {
    return ctx_.state.g_bLinked && ctx_.linkedClients > 0 && !ctx_.serial.connected();
}

void Relink::check() {
    if (std::exchange(ctx_.connection.lost, false)) lostAtMs_ = ctx_.runtime.nowMs();
    if (!lostAtMs_) return;
    const bool givenUp = ctx_.runtime.nowMs() - *lostAtMs_ > kGiveUpMs;
    if (!wanted() || givenUp || !settings::read(ctx_, setting::RelinkLost)) {
        lostAtMs_.reset();
        return;
    }
    if (ctx_.connection.running) return;
    ctx_.gate.admit(Gate::Access::Changes, [this] {
        if (wanted() && !ctx_.connection.running) ConnectDevice(ctx_);
    });
}
