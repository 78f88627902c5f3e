#include "device/PollTimer.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "device/Gate.h"

PollTimerPause::PollTimerPause(DriverContext& ctx, Then then)
    : ctx_(ctx), onAfter_(then == Then::Resume || ctx.view().pollTimerEnabled()) {
    ctx_.view().setPollTimerEnabled(false);
}

PollTimerPause::~PollTimerPause() {
    // A tick would only keep the ending waiting.
    const bool ending = ctx_.shuttingDown() || ctx_.gate.closing();
    if (onAfter_ && !ending) ctx_.view().setPollTimerEnabled(true);
}

void StartPollTimer(DriverContext& ctx) {
    ctx.view().setPollTimerEnabled(true);
}

void StopPollTimer(DriverContext& ctx) {
    ctx.view().setPollTimerEnabled(false);
}
