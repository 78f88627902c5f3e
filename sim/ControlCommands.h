// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace sim {

class Controller;

// What one control line did: text for standard output, a complaint for
// standard error, and whether the simulator should end.
struct ControlResult {
    QString output;
    QString error;
    bool quit = false;
};

// Applies one line of the simulator program's control input (the commands
// listed by controlCommandHelp) to the controller. Blank lines do nothing.
ControlResult applyControlCommand(Controller& controller, const QString& line);

// One line per control command, for --help.
QString controlCommandHelp();

}  // namespace sim
