// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/MotorWatch.h"

#include "core/DriverContext.h"
#include "device/MoveEngine.h"
#include "platform/Runtime.h"

bool MotorWatch::moving(bool linked) {
    const qint64 ms = ctx_.runtime.nowMs();
    if (!linked) {
        position_.reset();
        movedMs_.reset();
    } else {
        if (position_ && *position_ != ctx_.state.g_lPosition) movedMs_ = ms;
        position_ = ctx_.state.g_lPosition;
    }
    return MoveUnderWay(ctx_) || (movedMs_ && ms - *movedMs_ < kStillMs);
}

void MotorWatch::settle() {
    movedMs_.reset();
    position_ = ctx_.state.g_lPosition;
}
