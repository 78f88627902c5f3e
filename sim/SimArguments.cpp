// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimArguments.h"

#include "sim/ControlCommands.h"

#include <cmath>

namespace sim {

namespace {

bool setValue(SimArguments& parsed, const QString& option, const QString& value) {
    bool ok = false;
    if (option == "--model") {
        if (value == "plain")
            parsed.controller.model = Model::Plain;
        else if (value == "dravo2")
            parsed.controller.model = Model::Dravo2;
        else
            return false;
        return true;
    }
    if (option == "--temperature") {
        parsed.controller.temperatureC = value.toDouble(&ok);
        return ok && std::isfinite(parsed.controller.temperatureC);
    }
    if (option == "--position") {
        parsed.controller.position = value.toInt(&ok);
        return ok;
    }
    if (option == "--speed") {
        parsed.controller.speed = value.toDouble(&ok);
        return ok && std::isfinite(parsed.controller.speed) && parsed.controller.speed > 0;
    }
    if (option == "--late") {
        parsed.lateMs = value.toInt(&ok);
        return ok && parsed.lateMs >= 0;
    }
    if (option == "--link") {
        parsed.link = value;
        return !value.isEmpty();
    }
    return false;
}

bool setFlag(SimArguments& parsed, const QString& option) {
    if (option == "--no-probe")
        parsed.controller.probe = false;
    else if (option == "--no-wire-time")
        parsed.controller.wireTime = false;
    else if (option == "--trace")
        parsed.trace = true;
    else if (option == "--report-stops")
        parsed.reportStops = true;
    else if (option == "--help" || option == "-h")
        parsed.help = true;
    else if (option == "--version")
        parsed.version = true;
    else
        return false;
    return true;
}

bool takesValue(const QString& option) {
    return option == "--model" || option == "--temperature" || option == "--position" || option == "--speed" ||
           option == "--link" || option == "--late";
}

}  // namespace

SimArguments parseSimArguments(const QStringList& arguments) {
    SimArguments parsed;
    for (int i = 0; i < arguments.size(); ++i) {
        QString option = arguments[i];
        QString value;
        const bool inline_ = option.startsWith("--") && option.contains('=');
        if (inline_) {
            value = option.section('=', 1);
            option = option.section('=', 0, 0);
        }
        if (!takesValue(option)) {
            if (inline_ || !setFlag(parsed, option)) {
                parsed.error = "unknown option: " + arguments[i];
                return parsed;
            }
            continue;
        }
        if (!inline_) {
            if (i + 1 >= arguments.size()) {
                parsed.error = option + " needs a value";
                return parsed;
            }
            value = arguments[++i];
        }
        if (!setValue(parsed, option, value)) {
            parsed.error = "bad value for " + option + ": " + value;
            return parsed;
        }
    }
    return parsed;
}

QString simUsage() {
    return QStringLiteral(
               "Usage: varno-dravo-sim [options]\n"
               "Serves a simulated VARNO DRAVO controller on a pseudo-terminal and prints\n"
               "the terminal's device path as the first line of standard output.\n"
               "\n"
               "Options:\n"
               "  --model plain|dravo2   controller model (default dravo2)\n"
               "  --no-probe             no temperature probe attached\n"
               "  --temperature C        probe temperature, degrees Celsius (default 20)\n"
               "  --position N           initial position counter (default 0)\n"
               "  --link PATH            place a symlink to the terminal at PATH\n"
               "  --speed X              motor speed factor (default 1)\n"
               "  --late MS              every reply MS milliseconds late (default 0)\n"
               "  --no-wire-time         answer at once instead of at 9600 baud\n"
               "  --trace                print each command received on standard error\n"
               "  --report-stops         print \"motor stops at T\" on standard error for each\n"
               "                         move, T the CLOCK_MONOTONIC time in microseconds\n"
               "  --version              print the version\n"
               "  --help                 show this text\n"
               "\n"
               "Control commands on standard input, one per line:\n") +
           controlCommandHelp();
}

}  // namespace sim
