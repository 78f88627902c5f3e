// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sim/SimArguments.h"

namespace sim {

class PseudoTerminal;

// Serves one controller on the terminal in real time, and takes control
// commands from standard input, until "quit" or SIGINT/SIGTERM. End of
// standard input does not end it. Returns the exit code.
int serve(const SimArguments& arguments, PseudoTerminal& terminal);

}  // namespace sim
