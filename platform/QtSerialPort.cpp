// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtSerialPort.h"

#include "platform/SerialLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace {

constexpr int kWriteTimeoutMs = 1000;  // a few bytes at 9600 baud take milliseconds
constexpr int kBitsPerCharacter = 10;  // start bit, 8 data bits, stop bit
constexpr int kReadChunk = 256;        // bytes read from the device at a time

QString openFailure(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("the device is missing");
    case QSerialPort::PermissionError: return QStringLiteral("the device is busy or access is denied");
    case QSerialPort::OpenError: return QStringLiteral("the port is already open");
    default: return QStringLiteral("the device cannot be opened");
    }
}

// What a person can do about a missing device.
QString mapHint(int portNumber) {
    return QStringLiteral(
               "; map the adapter to this port in the settings file: [Ports] "
               "COM%1=/dev/serial/by-id/... (ls /dev/serial/by-id lists them)")
        .arg(portNumber);
}

// What a person can do about the others.
QString openHint(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::PermissionError:
        return QStringLiteral(
            "; if access is denied, join the dialout group (sudo adduser $USER "
            "dialout, then log in again); if busy, another program holds it "
            "(fuser -v shows which)");
    default: return {};
    }
}

// The time so many characters take on the line, microseconds.
qint64 lineUs(qint64 characters, int bitsPerSecond) {
    return characters * kBitsPerCharacter * 1'000'000 / std::max(1, bitsPerSecond);
}

// Whole milliseconds, rounded up: a wait never ends before the characters can be in.
qint64 ceilMs(qint64 us) {
    return (us + 999) / 1000;
}

}  // namespace

QtSerialPort::QtSerialPort(PathResolver resolvePath) : resolvePath_(std::move(resolvePath)) {
    lineClock_.start();
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
}

void QtSerialPort::setSpeed(int bitsPerSecond) {
    speed_ = bitsPerSecond;
    if (port_.isOpen() && !port_.setBaudRate(speed_))
        fail(QStringLiteral("Cannot set %1 baud on %2").arg(speed_).arg(name()));
}

// A port open on a device its number no longer leads to (the port map
// changed since) is opened again, on the device it leads to now.
void QtSerialPort::setConnected(bool connected) {
    if (!connected || (port_.isOpen() && currentDevice() != devicePath_)) {
        port_.close();
        lostReason_.clear();
    }
    if (connected && !port_.isOpen()) open();
}

QString QtSerialPort::currentDevice() const {
    try {
        return resolvePath_(portNumber_);
    } catch (const std::exception& e) {
        fail(QStringLiteral("Cannot find the device of COM%1: %2").arg(portNumber_).arg(QString::fromUtf8(e.what())));
    }
}

void QtSerialPort::open() {
    devicePath_ = currentDevice();
    if (devicePath_.isEmpty()) fail(QStringLiteral("COM%1 names no device").arg(portNumber_));
    lostReason_.clear();
    port_.setPortName(devicePath_);
    port_.setBaudRate(speed_);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = port_.error();
        const QString reason =
            QStringLiteral("Cannot open %1: %2 (%3)").arg(name(), openFailure(error), port_.errorString());
        port_.clearError();
        if (error == QSerialPort::DeviceNotFoundError)
            throw SerialError(reason.toStdString(), mapHint(portNumber_).toStdString());
        fail(reason + openHint(error));
    }
    // Nothing is written to a terminal a person or the system is at.
    if (const QString why = SerialLine::whyNot(int(port_.handle())); !why.isEmpty()) {
        port_.close();
        fail(QStringLiteral("Cannot open %1: %2 %3").arg(name(), devicePath_, why));
    }
}

// A vanished device (adapter unplugged, simulator ended) reports errors
// again and again until the port is closed: ResourceError, or ReadError on
// a line that has hung up. Closing the device ends that; the port stays
// lost until the driver closes it.
void QtSerialPort::onError(QSerialPort::SerialPortError error) {
    if (!port_.isOpen()) return;
    if (error != QSerialPort::ResourceError && !(error == QSerialPort::ReadError && deviceHungUp())) return;
    lostReason_ = QStringLiteral("the device has gone away");
    if (error == QSerialPort::ResourceError) lostReason_ += QStringLiteral(" (") + port_.errorString() + u')';
    port_.close();
}

bool QtSerialPort::deviceHungUp() const {
    pollfd p{int(port_.handle()), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void QtSerialPort::clearBuffers() {
    arrived_.clear();
    if (!port_.isOpen()) return;
    if (!port_.clear(QSerialPort::AllDirections))
        fail(QStringLiteral("Cannot clear the buffers of %1: %2").arg(name(), port_.errorString()));
    port_.readAll();
}

// Clearing the input empties the port's own buffer too: nothing is left to read.
void QtSerialPort::discardInput() {
    arrived_.clear();
    if (!port_.isOpen()) return;
    port_.clear(QSerialPort::Input);
}

bool QtSerialPort::inputArrived() {
    return takeArrived() > 0 || !arrived_.isEmpty();
}

void QtSerialPort::transmit(const QByteArray& bytes) {
    requireOpen();
    if (bytes.isEmpty()) return;
    lineFreeUs_ = std::max(lineFreeUs_, nowUs()) + lineUs(bytes.size(), speed_);
    const qsizetype written = writeDirectly(bytes);
    if (written == bytes.size()) return;
    if (port_.write(bytes.mid(written)) != bytes.size() - written)
        fail(QStringLiteral("Cannot write to %1: %2").arg(name(), port_.errorString()));
    QElapsedTimer clock;
    clock.start();
    while (port_.bytesToWrite() > 0) {
        const qint64 left = kWriteTimeoutMs - clock.elapsed();
        if (left <= 0 || !port_.waitForBytesWritten(int(left))) {
            requireOpen();
            fail(QStringLiteral("Cannot write to %1: %2").arg(name(), port_.errorString()));
        }
    }
}

// A command goes straight to the device while nothing waits in the port's
// own buffer: through QSerialPort, every command would switch its write
// notifier on in the event loop and off again. Whatever the device does not
// take (a full buffer, an error) takes the QSerialPort way, which waits for
// it or reports the failure. Returns the bytes written.
qsizetype QtSerialPort::writeDirectly(const QByteArray& bytes) {
    if (port_.bytesToWrite() > 0) return 0;
    const ssize_t written = ::write(int(port_.handle()), bytes.constData(), size_t(bytes.size()));
    return written > 0 ? qsizetype(written) : 0;
}

// A reply starts once the command is off the line, and can be complete
// when all its characters can be in: until then nothing is worth waking
// for. A reply that is late wakes the wait once, when it begins.
QByteArray QtSerialPort::receiveCounted(int count) {
    requireOpen();
    QElapsedTimer clock;
    clock.start();
    const qint64 timeoutMs = qint64(receiveTimeoutS_) * 1000;
    takeArrived();
    qint64 onLineUs = lineFreeUs_ + lineUs(count - arrived_.size(), speed_) - nowUs();
    for (;;) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (arrived_.size() >= count || left <= 0) break;
        const bool late = onLineUs <= 0;
        wait(late ? left : std::min(ceilMs(onLineUs), left), late);
        const qsizetype taken = takeArrived();
        // Input that reads as none: a serial device that has hung up.
        if (late && taken == 0 && deviceHungUp()) lose();
        // What is still missing after characters came is on its way.
        onLineUs = taken > 0 ? lineUs(count - arrived_.size(), speed_) : 0;
    }
    if (arrived_.size() < count)
        fail(QStringLiteral("No reply from %1: %2 of %3 bytes within %4 s")
                 .arg(name())
                 .arg(arrived_.size())
                 .arg(count)
                 .arg(receiveTimeoutS_));
    // Most often the reply is all that came: handed over whole, not copied.
    if (arrived_.size() == count) return std::exchange(arrived_, {});
    const QByteArray reply = arrived_.left(count);
    arrived_.remove(0, count);
    return reply;
}

// What the port's own notifier has read (in an event loop pass), then what
// the device holds; returns how many bytes that was. With nothing to read a
// serial device reads 0 bytes; one that has gone away may fail instead.
qsizetype QtSerialPort::takeArrived() {
    requireOpen();
    const qsizetype before = arrived_.size();
    if (port_.bytesAvailable() > 0) arrived_ += port_.readAll();
    char bytes[kReadChunk];
    for (;;) {
        const ssize_t n = ::read(int(port_.handle()), bytes, sizeof bytes);
        if (n > 0) {
            arrived_.append(bytes, n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) lose();
        return arrived_.size() - before;
    }
}

void QtSerialPort::lose() {
    lostReason_ = QStringLiteral("the device has gone away");
    port_.close();
    failLost();
}

void QtSerialPort::failLost() const {
    fail(QStringLiteral("%1 was lost: %2").arg(name(), lostReason_));
}

// Through the wait hook, which serves the driver's clients meanwhile; a
// port without one only sleeps.
void QtSerialPort::wait(qint64 ms, bool wakeOnInput) {
    const int wakeOn = wakeOnInput ? int(port_.handle()) : -1;
    if (waitHook()) return waitHook()(int(ms), wakeOn);
    pollfd p{wakeOn, POLLIN, 0};
    ::poll(&p, 1, int(ms));
}

void QtSerialPort::requireOpen() const {
    if (port_.isOpen()) return;
    if (!lostReason_.isEmpty()) failLost();
    fail(QStringLiteral("%1 is not open").arg(name()));
}

QString QtSerialPort::name() const {
    return devicePath_.isEmpty() ? QStringLiteral("COM%1").arg(portNumber_)
                                 : QStringLiteral("COM%1 (%2)").arg(portNumber_).arg(devicePath_);
}

void QtSerialPort::fail(const QString& what) const {
    throw SerialError(what.toStdString());
}

QStringList QtSerialPort::devicesPresent() const {
    QHash<QString, QString> stableNames;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo& link : byId.entryInfoList(QDir::Files | QDir::System))
        stableNames.insert(link.canonicalFilePath(), link.absoluteFilePath());
    QStringList devices;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString path = info.systemLocation();
        devices << stableNames.value(QFileInfo(path).canonicalFilePath(), path);
    }
    devices.sort();
    return devices;
}
