// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ForwardingSerialPort.h"

class DriverLog;

// The driver's serial port as the log sees it: while the log is verbose,
// each command sent, each reply read or missed, and each open and close
// is a line of it ("serial > :RP#", "serial < P+01234#"), its bytes as
// they went on the line, those that cannot be read as \xNN.
class LoggedSerialPort : public ForwardingSerialPort {
public:
    LoggedSerialPort(SerialPort& inner, DriverLog& log) : ForwardingSerialPort(inner), log_(log) {}
    void setPortNumber(int number) override;
    void setConnected(bool connected) override;
    void transmit(const QByteArray& bytes) override;
    QByteArray receiveCounted(int count) override;

private:
    DriverLog& log_;
    int portNumber_ = 0;
};
