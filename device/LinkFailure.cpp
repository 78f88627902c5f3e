// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/LinkFailure.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "device/ClientMoves.h"
#include "device/Exchange.h"
#include "device/Gate.h"

#include <algorithm>

namespace {

constexpr int kFirstRetrySpacingMs = 100;  // doubled for each garbled reply in a row after the first

}  // namespace

void showRetryMessage(DriverContext& ctx, const QString& retryText, int failures) {
    ctx.message(retryText + portName(ctx) + " will retry 5 times, retry count = " + QString::number(failures),
                MessageKind::Warning);
}

// A client's move ends with the link: it would otherwise wait for a person
// to connect again while its client is told it still moves.
void dropLink(DriverContext& ctx, const QString& dropText) {
    ctx.message(dropText + portName(ctx) + " Disconnecting", MessageKind::Error);
    loseLink(ctx);
    ctx.connection.lost = true;
}

void loseLink(DriverContext& ctx) {
    closePort(ctx);
    ctx.view().showDisconnected();
    forgetSensor(ctx);
    ctx.moves().linkLost();
}

void forgetSensor(DriverContext& ctx) {
    DriverState& s = ctx.state;
    s.g_bCanTemp = s.g_bTempComp = false;
    s.g_dTemperature = kNoReading;
    ctx.view().showSensorFound(false);
}

FailedReply failedReply(const SerialError& error) {
    return dynamic_cast<const GarbledReply*>(&error) ? FailedReply::Garbled : FailedReply::Lost;
}

void spaceRetry(DriverContext& ctx, int failures) {
    ctx.gate.wait(kFirstRetrySpacingMs << std::clamp(failures - 1, 0, kAttempts - 2));
}

AfterFailure countFailure(DriverContext& ctx, const RetryPolicy& policy, int& failures, FailedReply how) {
    // The driver waits to end: it makes no retries, and tells of none.
    if (ctx.gate.closing()) {
        loseLink(ctx);
        return AfterFailure::Dropped;
    }
    showRetryMessage(ctx, policy.retryText, ++failures);
    if (failures >= kAttempts) {
        dropLink(ctx, policy.dropText);
        return AfterFailure::Dropped;
    }
    recoverQuietly(ctx);
    if (how == FailedReply::Garbled) spaceRetry(ctx, failures);
    return AfterFailure::Retry;
}
