// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/LoggedSerialPort.h"

#include "core/DriverLog.h"

namespace {

QString visible(const QByteArray& bytes) {
    QString text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
            text += QChar(byte);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QChar(u'0'));
    }
    return text;
}

}  // namespace

void LoggedSerialPort::setPortNumber(int number) {
    portNumber_ = number;
    inner().setPortNumber(number);
}

void LoggedSerialPort::setConnected(bool connected) {
    const bool was = inner().connected();
    try {
        inner().setConnected(connected);
    } catch (const SerialError& e) {
        log_.serial("! " + QString::fromUtf8(e.what()));
        throw;
    }
    if (connected && !was) log_.serial("opened COM" + QString::number(portNumber_) + " on " + deviceFor(portNumber_));
    if (!connected && was) log_.serial("closed");
}

void LoggedSerialPort::transmit(const QByteArray& bytes) {
    if (log_.verbose()) log_.serial("> " + visible(bytes));
    try {
        inner().transmit(bytes);
    } catch (const SerialError& e) {
        log_.serial("! " + QString::fromUtf8(e.what()));
        throw;
    }
}

QByteArray LoggedSerialPort::receiveCounted(int count) {
    try {
        const QByteArray reply = inner().receiveCounted(count);
        if (log_.verbose()) log_.serial("< " + visible(reply));
        return reply;
    } catch (const SerialError& e) {
        log_.serial("! " + QString::fromUtf8(e.what()));
        throw;
    }
}
