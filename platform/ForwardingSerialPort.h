// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/SerialPort.h"

// A serial port in front of another: every call goes through to it, but
// for those a subclass takes on its way.
class ForwardingSerialPort : public SerialPort {
public:
    explicit ForwardingSerialPort(SerialPort& inner) : inner_(inner) {}
    void setWaitHook(WaitHook hook) override { inner_.setWaitHook(std::move(hook)); }
    void setPortNumber(int number) override { inner_.setPortNumber(number); }
    void setSpeed(int bitsPerSecond) override { inner_.setSpeed(bitsPerSecond); }
    void setReceiveTimeout(int seconds) override { inner_.setReceiveTimeout(seconds); }
    void setConnected(bool connected) override { inner_.setConnected(connected); }
    bool connected() const override { return inner_.connected(); }
    void clearBuffers() override { inner_.clearBuffers(); }
    void discardInput() override { inner_.discardInput(); }
    bool inputArrived() override { return inner_.inputArrived(); }
    void transmit(const QByteArray& bytes) override { inner_.transmit(bytes); }
    QByteArray receiveCounted(int count) override { return inner_.receiveCounted(count); }
    QStringList devicesPresent() const override { return inner_.devicesPresent(); }
    QString deviceFor(int portNumber) const override { return inner_.deviceFor(portNumber); }

protected:
    SerialPort& inner() { return inner_; }
    const SerialPort& inner() const { return inner_; }

private:
    SerialPort& inner_;
};
