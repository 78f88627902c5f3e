// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

// A raw pseudo-terminal pair: the driver opens the slave path as its serial
// device, the test plays the controller on the master side.
class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        termios raw{};
        ::tcgetattr(master_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master_, TCSANOW, &raw);
        slavePath_ = QString::fromLocal8Bit(::ptsname(master_));
    }
    ~PseudoTerminal() { closeMaster(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ok() const { return master_ >= 0 && !slavePath_.isEmpty(); }
    const QString& slavePath() const { return slavePath_; }

    // A link to the slave in folder, named ttyDravo. Serial ports are locked
    // by the name they are opened under, and pseudo-terminal numbers are
    // reused at once, so tests running side by side open private names.
    QString linkIn(const QString& folder) const {
        const QString link = folder + "/ttyDravo";
        return QFile::link(slavePath_, link) ? link : QString();
    }

    void write(const QByteArray& bytes) { (void)!::write(master_, bytes.constData(), bytes.size()); }

    // What arrives within timeoutMs, up to count bytes.
    QByteArray read(int count, int timeoutMs = 1000) {
        QByteArray got;
        while (got.size() < count) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) break;
            char buf[256];
            const ssize_t n = ::read(master_, buf, std::min<size_t>(sizeof buf, count - got.size()));
            if (n <= 0) break;
            got.append(buf, n);
        }
        return got;
    }

    // The device vanishes, as an unplugged adapter does.
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    QString slavePath_;
};
