// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What every floor program shares with the headless driver: its event loop
// and its heartbeat.

#include <QTimer>

// Before the application is made: Qt's own event loop, not glib's, as the
// headless driver runs on, so that a floor's loop costs what the driver's does.
inline void useTheDriversEventLoop() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
}

// The driver's poll timer: a tick every 10 ms that counts itself.
class TenMsTimer {
public:
    TenMsTimer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++ticks_; });
        timer_.start(10);
    }

private:
    QTimer timer_;
    quint64 ticks_ = 0;
};
