#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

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
// timer, and tells of each change. A move the driver drives is read from
// its move flags. One the controller runs by itself (a stored position's
// Goto, its own compensation, a hand-box step once sent) shows only in the
// position it reports, so the motor also counts as moving until the
// position has kept still for kStillMs.
class StatusWatch {
public:
    static constexpr int kBusyCheckMs = 100;    // connecting or moving: how often the status is read
    static constexpr int kQuietCheckMs = 1000;  // otherwise: a change starts with a wait for the controller
    static constexpr int kStillMs = 2000;       // two of the once-a-second position reads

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
    // The position last read while linked, and when it last changed.
    std::optional<qint32> position_;
    std::optional<qint64> movedMs_;
    int timer_ = -1;
    int periodMs_ = 0;
};

}  // namespace web
