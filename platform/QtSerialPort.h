// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SerialPort.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include <functional>

// The serial port on QSerialPort: 8 data bits, no parity, one stop bit, no
// flow control. Writes block with a bound; a receive waits through the wait
// hook (or sleeps), waking only when its reply can be complete or, for a
// late reply, when the reply begins: not for each character. A device that disappears while open
// (adapter unplugged, simulator ended) leaves the port lost: it still reads
// as connected, so the driver's next exchange fails as any failed exchange
// does and its failure path closes the port.
class QtSerialPort : public SerialPort {
public:
    // Maps a port number to a device path (see PortMap).
    using PathResolver = std::function<QString(int portNumber)>;
    explicit QtSerialPort(PathResolver resolvePath);

    void setPortNumber(int number) override { portNumber_ = number; }
    void setSpeed(int bitsPerSecond) override;
    void setReceiveTimeout(int seconds) override { receiveTimeoutS_ = seconds; }
    void setConnected(bool connected) override;
    bool connected() const override { return port_.isOpen() || !lostReason_.isEmpty(); }
    // Nothing to discard while closed or lost.
    void clearBuffers() override;
    void discardInput() override;
    bool inputArrived() override;
    void transmit(const QByteArray& bytes) override;
    QByteArray receiveCounted(int count) override;
    // By their /dev/serial/by-id names where the system gives them one,
    // which stay the same when the adapter is plugged in again.
    QStringList devicesPresent() const override;
    QString deviceFor(int portNumber) const override { return resolvePath_(portNumber); }

    // The device path of the port as last opened.
    const QString& devicePath() const { return devicePath_; }

private:
    void open();
    // The device the port number leads to now.
    QString currentDevice() const;
    void onError(QSerialPort::SerialPortError error);
    bool deviceHungUp() const;
    qsizetype writeDirectly(const QByteArray& bytes);
    qsizetype takeArrived();
    [[noreturn]] void lose();
    [[noreturn]] void failLost() const;
    void wait(qint64 ms, bool wakeOnInput);
    void requireOpen() const;
    QString name() const;
    [[noreturn]] void fail(const QString& what) const;
    qint64 nowUs() const { return lineClock_.nsecsElapsed() / 1000; }

    PathResolver resolvePath_;
    QSerialPort port_;
    int portNumber_ = 1;
    int speed_ = 9600;         // bits per second
    int receiveTimeoutS_ = 2;  // seconds a counted receive waits
    QString devicePath_;
    QString lostReason_;
    QByteArray arrived_;  // taken from the device, not yet received
    QElapsedTimer lineClock_;
    qint64 lineFreeUs_ = 0;  // when the last character sent is off the line, on lineClock_
};
