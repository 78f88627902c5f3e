// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace sim {

// A pseudo-terminal in raw mode. The simulator reads and writes the master
// side; the driver opens the slave by its path. A descriptor of the slave
// stays open here, so the driver can close and reopen the port without the
// master seeing a hang-up.
class PseudoTerminal {
public:
    // Throws std::runtime_error when the system gives no terminal.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Non-blocking.
    int master() const { return master_; }
    const QString& slavePath() const { return slavePath_; }

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

}  // namespace sim
