#include "device/LinkFailure.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "device/Exchange.h"

void showRetryMessage(DriverContext& ctx, const QString& retryText, int failures) {
    ctx.message(retryText + portName(ctx) + " will retry 5 times, retry count = " +
                QString::number(failures));
}

void dropLink(DriverContext& ctx, const QString& dropText, DropForgets forgets) {
    DriverState& s = ctx.state;
    ctx.message(dropText + portName(ctx) + " Disconnecting");
    closePort(ctx);
    ctx.view().showDisconnected();
    s.g_bCanTemp = false;
    if (forgets == DropForgets::Sensor) return;
    s.g_bTempComp = false;
    if (forgets == DropForgets::SensorAndHostComp) return;
    s.g_dTemperature = kNoReading;
    ctx.view().showSensorFound(false);
}

AfterFailure countFailure(DriverContext& ctx, const RetryPolicy& policy, int& failures) {
    showRetryMessage(ctx, policy.retryText, ++failures);
    if (failures >= kAttempts) {
        dropLink(ctx, policy.dropText, policy.forgets);
        return AfterFailure::Dropped;
    }
    recoverQuietly(ctx);
    return AfterFailure::Retry;
}
