// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "sim/SimArguments.h"

namespace {

bool takeValue(const QStringList& args, int& i, QString& value, QString& error) {
    if (i + 1 >= args.size()) {
        error = args[i] + " needs a value";
        return false;
    }
    value = args[++i];
    return true;
}

bool takePort(const QStringList& args, int& i, std::optional<quint16>& port, QString& error) {
    QString value;
    if (!takeValue(args, i, value, error)) return false;
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (!ok || number > 65535) {
        error = args[i - 1] + " needs a port number, not " + value;
        return false;
    }
    port = quint16(number);
    return true;
}

// The simulator judges its own values; its refusal is worded with the
// driver's option, so the person is pointed at the driver's --help.
QString simulatorRefusal(const QString& driverOption, const QString& simOption, const QString& value) {
    if (sim::parseSimArguments({simOption, value}).error.isEmpty()) return {};
    return "bad value for " + driverOption + ": " + value;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& args) {
    CommandLine line;
    for (int i = 0; i < args.size() && line.error.isEmpty(); ++i) {
        const QString& arg = args[i];
        QString value;
        if (arg == "--simulate") {
            line.simulate = true;
        } else if (arg == "--sim-model" || arg == "--sim-speed" || arg == "--sim-temperature" ||
                   arg == "--sim-position" || arg == "--sim-late") {
            const QString simOption = "--" + arg.mid(6);
            if (takeValue(args, i, value, line.error)) {
                line.error = simulatorRefusal(arg, simOption, value);
                line.simulatorArguments << simOption << value;
            }
        } else if (arg == "--sim-no-probe") {
            line.simulatorArguments << "--no-probe";
        } else if (arg == "--settings") {
            takeValue(args, i, line.settingsFile, line.error);
        } else if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--windows") {
            line.windows = true;
        } else if (arg == "--quiet-start") {
            line.quietStart = true;
        } else if (arg == "--verbose") {
            line.verbose = true;
        } else if (arg == "--embedding" || arg == "-Embedding" || arg == "/Embedding") {
            line.embedding = true;
        } else if (arg == "--alpaca-port") {
            takePort(args, i, line.alpacaPort, line.error);
        } else if (arg == "--page-port") {
            takePort(args, i, line.pagePort, line.error);
        } else if (arg == "--listen") {
            if (takeValue(args, i, value, line.error) && !line.listenAddress.setAddress(value))
                line.error = "--listen needs an IP address, not " + value;
        } else if (arg == "--version") {
            line.showVersion = true;
        } else if (arg == "--help" || arg == "-h") {
            line.showHelp = true;
        } else {
            line.error = "unknown option " + arg;
        }
    }
    if (line.error.isEmpty() && !line.simulatorArguments.isEmpty() && !line.simulate)
        line.error = "the --sim-... options need --simulate";
    if (line.error.isEmpty() && line.headless && line.windows)
        line.error = "--headless and --windows exclude each other";
    return line;
}

QString commandLineHelp() {
    return QStringLiteral(
        "Usage: varno-dravo [options]\n"
        "Driver for the VARNO DRAVO stepper focuser controller: the hand box window,\n"
        "the controller on its serial port and an ASCOM Alpaca server for clients.\n"
        "\n"
        "  --simulate             run against a simulated controller on a pseudo-terminal\n"
        "                         (the stored port map is left as it is)\n"
        "  --sim-model plain|dravo2   kind of simulated controller (default dravo2)\n"
        "  --sim-no-probe         the simulated controller has no temperature probe\n"
        "  --sim-speed X          simulated motor runs X times faster\n"
        "  --sim-temperature C    simulated probe temperature, degrees Celsius\n"
        "  --sim-position N       simulated controller's start position\n"
        "  --sim-late MS          simulated controller answers MS milliseconds late\n"
        "  --settings FILE        settings file to use (default\n"
        "                         $XDG_CONFIG_HOME/varno-dravo/VARNO_DRAVO.Focuser.ini)\n"
        "  --headless             no display: message boxes go to standard error as\n"
        "                         'message: <text>' lines and are acknowledged at once\n"
        "  --windows              started as indi_varno_dravo, show the hand box, which\n"
        "                         INDI mode leaves out; message boxes still go to the\n"
        "                         INDI clients and standard error (elsewhere the windows\n"
        "                         show anyway)\n"
        "  --quiet-start          skip the start-up message boxes (headless: their\n"
        "                         'message:' lines); QuietStart=True in the settings\n"
        "                         file's [Start] section does the same\n"
        "  --verbose              write every exchange with the controller and every\n"
        "                         client call to the log too (Verbose=True in the\n"
        "                         settings file's [Log] section does the same)\n"
        "  --embedding            started by a client: the hand box opens minimised and\n"
        "                         the program ends with its last client\n"
        "  --alpaca-port N        Alpaca server port (default: Port= in the settings\n"
        "                         file's [Alpaca] section, else 11111)\n"
        "  --page-port N          port of the hand box page's WebSocket (default:\n"
        "                         PagePort= in [Alpaca], else 0: the system picks one;\n"
        "                         the page at /handbox is told it)\n"
        "  --listen ADDRESS       address to serve Alpaca, the hand box page and\n"
        "                         discovery on (default 127.0.0.1; 0.0.0.0 serves the\n"
        "                         network)\n"
        "  --version              print the version\n"
        "  --help                 print this help\n"
        "\n"
        "INDI mode: started as indi_varno_dravo (a link to this program, as indiserver\n"
        "starts drivers), it speaks INDI on standard input and output beside the\n"
        "Alpaca server. indiserver passes no arguments, so INDI mode takes its\n"
        "options from the environment variable VARNO_DRAVO_OPTIONS, split as a shell\n"
        "splits words, for example\n"
        "  VARNO_DRAVO_OPTIONS='--simulate --quiet-start' indiserver indi_varno_dravo\n"
        "INDI mode is headless unless the options hold --windows.\n"
        "\n"
        "Log: the driver's messages, stamped to the millisecond, go to\n"
        "$XDG_STATE_HOME/varno-dravo/varno-dravo.log (default ~/.local/state; with\n"
        "--settings NAME.ini, varno-dravo-NAME.log), moved aside to .1 at 4 MiB, three\n"
        "kept; under a systemd unit the journal gets the same lines.\n"
        "\n"
        "Exit status: 0 after a normal end, 1 when the driver cannot start (the\n"
        "settings file in use by another driver, the Alpaca port taken), 2 for a\n"
        "bad command line or --windows without a display that opens. With no\n"
        "display, or one that cannot be opened, the driver runs headless.\n"
        "A second start on a settings file in use brings the running driver's hand\n"
        "box forward, on a display.\n"
        "See varno-dravo(1).\n");
}
