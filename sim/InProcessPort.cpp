// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/InProcessPort.h"

#include "sim/Controller.h"

namespace sim {

InProcessPort::InProcessPort(Controller& controller, std::function<qint64()> now, std::function<void(qint64)> waitUntil)
    : controller_(controller), now_(std::move(now)), waitUntil_(std::move(waitUntil)) {}

namespace {

QString portName(int number) {
    return QStringLiteral("COM%1").arg(number);
}

}  // namespace

// A freshly opened port holds nothing of what arrived while it was closed.
void InProcessPort::setConnected(bool connected) {
    if (connected && !open_) {
        if (!available_)
            throw SerialError(QStringLiteral("%1 is not available").arg(portName(portNumber_)).toStdString());
        discardArrived();
    }
    open_ = connected;
}

void InProcessPort::clearBuffers() {
    requireOpen();
    discardArrived();
}

bool InProcessPort::inputArrived() {
    requireOpen();
    const auto arrival = controller_.timeWhenAvailable(1);
    return arrival && *arrival <= now_();
}

void InProcessPort::transmit(const QByteArray& bytes) {
    requireOpen();
    controller_.input(bytes);
}

QByteArray InProcessPort::receiveCounted(int count) {
    requireOpen();
    const qint64 deadline = now_() + qint64(qMax(0, timeoutSeconds_)) * 1000;
    const auto arrival = controller_.timeWhenAvailable(count);
    if (arrival && *arrival <= deadline) {
        waitUntil(*arrival);
        return controller_.read(count);
    }
    waitUntil(deadline);
    throw SerialError(QStringLiteral("%1: %2 of %3 characters received in time")
                          .arg(portName(portNumber_))
                          .arg(controller_.availableAt(now_()))
                          .arg(count)
                          .toStdString());
}

// The wait hook serves the driver's clients meanwhile, as on a real port.
void InProcessPort::waitUntil(qint64 ms) {
    if (waitHook() && ms > now_()) waitHook()(int(ms - now_()), -1);
    waitUntil_(ms);
}

void InProcessPort::requireOpen() const {
    if (!open_) throw SerialError(QStringLiteral("%1 is not open").arg(portName(portNumber_)).toStdString());
}

void InProcessPort::discardArrived() {
    controller_.read(controller_.availableAt(now_()));
}

}  // namespace sim
