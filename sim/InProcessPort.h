// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SerialPort.h"

#include <QtGlobal>

#include <functional>

namespace sim {

class Controller;

// A serial port wired straight to a simulated controller, for tests on
// virtual time: what is transmitted reaches the controller at once, and a
// counted receive waits on the given clock until the reply bytes have
// arrived, or for the whole receive timeout when they do not. Bytes that
// arrive late stay queued, as they do on a real line.
class InProcessPort : public SerialPort {
public:
    InProcessPort(Controller& controller, std::function<qint64()> now, std::function<void(qint64)> waitUntil);

    void setPortNumber(int number) override { portNumber_ = number; }
    void setSpeed(int bitsPerSecond) override { speed_ = bitsPerSecond; }
    void setReceiveTimeout(int seconds) override { timeoutSeconds_ = seconds; }
    void setConnected(bool connected) override;
    bool connected() const override { return open_; }
    void clearBuffers() override;
    void discardInput() override { discardArrived(); }
    bool inputArrived() override;
    void transmit(const QByteArray& bytes) override;
    QByteArray receiveCounted(int count) override;
    QStringList devicesPresent() const override { return devices; }
    QString deviceFor(int) const override { return device; }
    // What devicesPresent() reports.
    QStringList devices;
    // What deviceFor() reports, for every port number.
    QString device = QStringLiteral("simulated controller");

    // A port that is not available (missing or busy) fails to open.
    void setAvailable(bool available) { available_ = available; }
    // What the driver set, for tests.
    int portNumber() const { return portNumber_; }
    int speed() const { return speed_; }
    int receiveTimeout() const { return timeoutSeconds_; }

private:
    void requireOpen() const;
    void discardArrived();
    void waitUntil(qint64 ms);

    Controller& controller_;
    std::function<qint64()> now_;
    std::function<void(qint64)> waitUntil_;
    bool available_ = true;
    bool open_ = false;
    int portNumber_ = 0;
    int speed_ = 0;
    // Until the driver sets its own, seconds.
    int timeoutSeconds_ = 2;
};

}  // namespace sim
