// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/ControlCommands.h"

#include "sim/Controller.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace sim {

namespace {

using Run = std::function<ControlResult(Controller&, const QString& argument)>;

struct ControlCommand {
    const char* words;
    const char* argument;  // name of the one argument, or empty
    const char* help;
    Run run;
};

Run setFlag(void (Controller::*set)(bool), bool value) {
    return [=](Controller& c, const QString&) {
        (c.*set)(value);
        return ControlResult{};
    };
}

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

std::optional<qint32> whole(const QString& text) {
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

ControlResult complaint(const QString& text) {
    return {{}, text};
}

ControlResult setLate(Controller& c, const QString& argument) {
    const auto ms = whole(argument);
    if (!ms || *ms < 0) return complaint("late: not a number of milliseconds: " + argument);
    c.setLateMs(*ms);
    return {};
}

ControlResult makeNoise(Controller& c, const QString& argument) {
    const auto ms = whole(argument);
    if (!ms || *ms < 0) return complaint("noise: not a number of milliseconds: " + argument);
    c.makeNoise(*ms);
    return {};
}

ControlResult garbleFor(Controller& c, const QString& argument) {
    const auto ms = whole(argument);
    if (!ms || *ms < 0) return complaint("garbage: not a number of milliseconds: " + argument);
    c.garbleFor(*ms);
    return {};
}

ControlResult setTemperature(Controller& c, const QString& argument) {
    const auto celsius = number(argument);
    if (!celsius) return complaint("temp: not a temperature: " + argument);
    c.setTemperature(*celsius);
    return {};
}

ControlResult setSpeed(Controller& c, const QString& argument) {
    const auto factor = number(argument);
    if (!factor || *factor <= 0) return complaint("speed: not a speed factor: " + argument);
    c.setSpeed(*factor);
    return {};
}

ControlResult setPosition(Controller& c, const QString& argument) {
    const auto steps = whole(argument);
    if (!steps) return complaint("position: not a step count: " + argument);
    c.setPosition(*steps);
    return {};
}

ControlResult status(Controller& c, const QString&) {
    return {QStringLiteral("position=%1 moving=%2 temperature=%3 probe=%4")
                .arg(c.position())
                .arg(c.moving() ? 1 : 0)
                .arg(c.temperature(), 0, 'f', 1)
                .arg(c.probe() ? "on" : "off"),
            {}};
}

ControlResult quit(Controller&, const QString&) {
    return {{}, {}, true};
}

const std::vector<ControlCommand>& commands() {
    static const std::vector<ControlCommand> table = {
        {"mute", "", "stop answering", setFlag(&Controller::setMuted, true)},
        {"unmute", "", "answer again", setFlag(&Controller::setMuted, false)},
        {"garbage", "", "answer with non-numeric characters", setFlag(&Controller::setGarbage, true)},
        {"garbage off", "", "answer properly again", setFlag(&Controller::setGarbage, false)},
        {"garbage", "MS", "answer with non-numeric characters for MS milliseconds", garbleFor},
        {"noise", "MS", "noise on the line for MS milliseconds: a stray character every 2 ms", makeNoise},
        {"short", "", "answer one character short", setFlag(&Controller::setShort, true)},
        {"short off", "", "answer in full again", setFlag(&Controller::setShort, false)},
        {"late", "MS", "delay every reply by MS milliseconds (0: on time)", setLate},
        {"probe on", "", "attach the temperature probe", setFlag(&Controller::setProbe, true)},
        {"probe off", "", "remove the temperature probe", setFlag(&Controller::setProbe, false)},
        {"temp", "C", "set the probe temperature, degrees Celsius", setTemperature},
        {"position", "N", "set the position counter", setPosition},
        {"speed", "X", "run the moves that follow X times faster", setSpeed},
        {"status", "", "print position, motion, temperature and probe", status},
        {"quit", "", "end the simulator", quit},
    };
    return table;
}

QString usage(const ControlCommand& command) {
    return *command.argument ? QString(command.words) + " " + command.argument : QString(command.words);
}

}  // namespace

ControlResult applyControlCommand(Controller& controller, const QString& line) {
    const QStringList words = line.simplified().split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return {};
    for (const ControlCommand& command : commands()) {
        const QStringList expected = QString(command.words).split(' ');
        const bool takesArgument = *command.argument != '\0';
        if (words.size() == expected.size() + (takesArgument ? 1 : 0) && words.mid(0, expected.size()) == expected)
            return command.run(controller, takesArgument ? words.last() : QString());
    }
    for (const ControlCommand& command : commands())
        if (*command.argument && words.first() == command.words) return complaint("usage: " + usage(command));
    return complaint("unknown command: " + line.simplified() + " (see --help)");
}

QString controlCommandHelp() {
    QString help;
    for (const ControlCommand& command : commands())
        help += "  " + usage(command).leftJustified(14) + command.help + "\n";
    return help;
}

}  // namespace sim
