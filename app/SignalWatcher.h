// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a call on the main thread, so the driver
// shuts down as if its window had been closed.
class SignalWatcher : public QObject {
public:
    explicit SignalWatcher(std::function<void()> onSignal);
    ~SignalWatcher() override;

    // Where the signals arrive, so that a wait for the controller wakes for them too.
    int descriptor() const;

private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
