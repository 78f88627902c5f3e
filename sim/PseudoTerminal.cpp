// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/PseudoTerminal.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) fail("cannot open a pseudo-terminal");
    try {
        if (grantpt(master_) != 0 || unlockpt(master_) != 0) fail("cannot unlock the pseudo-terminal");
        const char* name = ptsname(master_);
        if (!name) fail("cannot name the pseudo-terminal");
        slavePath_ = QFile::decodeName(name);
        slave_ = ::open(name, O_RDWR | O_NOCTTY);
        if (slave_ < 0) fail("cannot open the pseudo-terminal's device");
        termios raw{};
        if (tcgetattr(slave_, &raw) != 0) fail("cannot read the terminal settings");
        cfmakeraw(&raw);
        cfsetispeed(&raw, B9600);
        cfsetospeed(&raw, B9600);
        if (tcsetattr(slave_, TCSANOW, &raw) != 0) fail("cannot set raw mode");
        const int flags = fcntl(master_, F_GETFL);
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0)
            fail("cannot make the terminal non-blocking");
    } catch (...) {
        if (slave_ >= 0) ::close(slave_);
        ::close(master_);
        throw;
    }
}

PseudoTerminal::~PseudoTerminal() {
    ::close(slave_);
    ::close(master_);
}

}  // namespace sim
