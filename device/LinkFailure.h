// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Retry, then drop the link: how the device code gives up on a controller
// that stopped answering.

#include <QString>

class DriverContext;
class SerialError;

// One exchange's way of failing: its two message texts, each followed by
// the port ("... on Comm Port = ").
struct RetryPolicy {
    QString retryText;  // then " will retry 5 times, retry count = " and the count
    QString dropText;   // then " Disconnecting"
};

enum class AfterFailure { Retry, Dropped };

// How an exchange failed: its reply was lost (not in time, not sent), or
// it came garbled.
enum class FailedReply { Lost, Garbled };
FailedReply failedReply(const SerialError& error);

// Counts one failed exchange and shows its retry message; the last allowed
// failure also shows the drop message and drops the link, any other
// recovers the controller for the next try, and after a garbled reply
// spaces the retry (see spaceRetry). While the driver waits to end, the
// first failure drops the link without a message.
AfterFailure countFailure(DriverContext& ctx, const RetryPolicy& policy, int& failures, FailedReply how);

// After the recovery from the failures-th garbled reply in a row: waits
// 100, 200, 400, then 800 ms, answering only reads, so that the five
// attempts span more than a burst of garble on the line (1.5 s at least).
void spaceRetry(DriverContext& ctx, int failures);

// The retry message of a failed exchange, with the port and the count.
void showRetryMessage(DriverContext& ctx, const QString& retryText, int failures);
// Shows the drop message and drops the link: the port closes, the Connect
// box is cleared for the person, the sensor is forgotten and a client's
// move, running or waiting, ends.
void dropLink(DriverContext& ctx, const QString& dropText);
// The same without the message.
void loseLink(DriverContext& ctx);
// What every lost link forgets: the sensor, host compensation and the reading.
void forgetSensor(DriverContext& ctx);
