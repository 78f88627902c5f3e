#pragma once

// Retry, then drop the link: how the device code gives up on a controller
// that stopped answering.

#include <QString>

class DriverContext;

// What a drop forgets besides the open port and the ticked Connect box.
enum class DropForgets {
    Sensor,             // the sensor is no longer known
    SensorAndHostComp,  // ... and host compensation is off
    Everything,         // ... the reading is gone and the windows show no sensor
};

// One exchange's way of failing: its two message texts, each followed by
// the port ("... on Comm Port = "), and what its drop forgets.
struct RetryPolicy {
    QString retryText;  // then " will retry 5 times, retry count = " and the count
    QString dropText;   // then " Disconnecting"
    DropForgets forgets;
};

enum class AfterFailure { Retry, Dropped };

// Counts one failed exchange and shows its retry message; the last allowed
// failure also shows the drop message and drops the link, any other
// recovers the controller for the next try.
AfterFailure countFailure(DriverContext& ctx, const RetryPolicy& policy, int& failures);

// The retry message of a failed exchange, with the port and the count.
void showRetryMessage(DriverContext& ctx, const QString& retryText, int failures);
// Shows the drop message and drops the link.
void dropLink(DriverContext& ctx, const QString& dropText, DropForgets forgets);
