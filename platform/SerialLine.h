// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether a device leads to a serial line the driver may talk to: a
// character device with a terminal's line settings that is no terminal a
// person or the system is at (the controlling terminal, /dev/tty, or the
// pseudo-terminal multiplexer /dev/ptmx, which opens a new terminal).
// Pseudo-terminal slaves are serial lines: the simulator serves one.
// Each reason follows the device's path ("/dev/tty is ...").
struct SerialLine {
    // Why the device open on fd is no serial line; empty when it is one.
    static QString whyNot(int fd);
    // The same for the device at path, opened to be told without becoming
    // a controlling terminal or waiting for a modem line. Empty too for a
    // device that cannot be opened (busy, access denied): the connection
    // says why.
    static QString whyNot(const QString& path);
};
