// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/Controller.h"

#include <QString>
#include <QStringList>

namespace sim {

// The simulator program's command line.
struct SimArguments {
    Options controller;
    // Where to place a symlink to the pseudo-terminal; empty for none.
    QString link;
    // Every reply this many milliseconds late, from the start.
    int lateMs = 0;
    // Print each command received on standard error.
    bool trace = false;
    // Print on standard error when each move will end, for benchmarks.
    bool reportStops = false;
    bool help = false;
    bool version = false;
    // Why the command line was refused; empty when it was accepted.
    QString error;
};

// Reads the arguments after the program name. Options take their value as
// the next argument or after '='.
SimArguments parseSimArguments(const QStringList& arguments);

// The --help text: the options and the control commands.
QString simUsage();

}  // namespace sim
