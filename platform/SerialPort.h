// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// Any failure of the serial link: a port that cannot be opened, a write
// that fails, a counted receive that times out.
class SerialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // A port whose device is missing: the reason, then what a person can
    // do about it where the settings file is all they have.
    SerialError(const std::string& reason, const std::string& mapHint)
        : std::runtime_error(reason + mapHint), mapHint_(mapHint) {}
    // That remedy, at the end of what(); empty for any other failure.
    const std::string& mapHint() const { return mapHint_; }

private:
    std::string mapHint_;
};

// The serial port as the driver uses it. Every operation may throw SerialError.
class SerialPort {
public:
    // What a receive runs while its reply cannot be complete yet: it waits
    // at most ms, and returns early when the descriptor wakeOn has input
    // (-1: nothing to wake for), or whenever it likes once it has one (the
    // receive looks again). Whoever sets it decides what the thread does
    // meanwhile.
    using WaitHook = std::function<void(int ms, int wakeOn)>;

    virtual ~SerialPort() = default;
    virtual void setWaitHook(WaitHook hook) { waitHook_ = std::move(hook); }
    virtual void setPortNumber(int number) = 0;
    virtual void setSpeed(int bitsPerSecond) = 0;
    virtual void setReceiveTimeout(int seconds) = 0;
    // Opens (true) the port on the device its number leads to now, also
    // when it is open on another, or closes it (false).
    virtual void setConnected(bool connected) = 0;
    virtual bool connected() const = 0;
    // Discards unread input and unsent output.
    virtual void clearBuffers() = 0;
    // Discards what has arrived and not been read; what was sent still goes.
    virtual void discardInput() = 0;
    // Something has arrived that was not read yet.
    virtual bool inputArrived() = 0;
    // Sends the bytes as they are, adding nothing.
    virtual void transmit(const QByteArray& bytes) = 0;
    // Returns exactly count bytes, or throws when they have not all arrived
    // within the receive timeout.
    virtual QByteArray receiveCounted(int count) = 0;
    // Device paths of the serial devices now attached, for a person to
    // choose from.
    virtual QStringList devicesPresent() const = 0;
    // The device a port number leads to, as a person would look for it.
    virtual QString deviceFor(int portNumber) const = 0;

protected:
    const WaitHook& waitHook() const { return waitHook_; }

private:
    WaitHook waitHook_;
};
