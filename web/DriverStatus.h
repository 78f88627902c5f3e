// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/MotorWatch.h"

#include <QJsonObject>
#include <QString>

#include <functional>

class DriverContext;

namespace web {

// What the pages' state line says of the driver: a connection attempt
// running, or why the last one failed; the controller on line (its port
// open and no attempt running) and the clients that hold the link; the
// motor moving.
struct DriverStatus {
    bool connecting = false;
    bool linked = false;
    bool moving = false;
    int clients = 0;
    QString failure;
    bool operator==(const DriverStatus&) const = default;
};

// The pages' "state" message.
QJsonObject statusMessage(const DriverStatus& status);

// Reads the driver's status while on, whenever check() is called and on a
// timer, and tells of each change; the motor's moves as device/MotorWatch
// sees them.
class StatusWatch {
public:
    static constexpr int kBusyCheckMs = 100;    // connecting or moving: how often the status is read
    static constexpr int kQuietCheckMs = 1000;  // otherwise: a change starts with a wait for the controller
    static constexpr int kStillMs = MotorWatch::kStillMs;

    StatusWatch(DriverContext& ctx, std::function<void(const DriverStatus&)> changed);
    ~StatusWatch();
    StatusWatch(const StatusWatch&) = delete;
    StatusWatch& operator=(const StatusWatch&) = delete;

    // Switched on, it reads the status at once, telling nobody.
    void setOn(bool on);
    // Reads the status now (while on), telling of a change.
    void check();
    // As last read.
    const DriverStatus& status() const { return status_; }

private:
    DriverStatus read();
    // At the period the status calls for.
    void schedule();

    DriverContext& ctx_;
    std::function<void(const DriverStatus&)> changed_;
    DriverStatus status_;
    MotorWatch motor_;
    int timer_ = -1;
    int periodMs_ = 0;
};

}  // namespace web
