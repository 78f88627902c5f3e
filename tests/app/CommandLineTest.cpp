// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct Refusal {
    QStringList arguments;
    QString error;
};

// The simulator's refusals reach the person worded with the driver's own
// options, before any simulator is started.
TEST(CommandLine, RefusesWhatTheSimulatorWouldRefuse) {
    const Refusal cases[] = {
        {{"--simulate", "--sim-model", "dravo3"}, "bad value for --sim-model: dravo3"},
        {{"--simulate", "--sim-speed", "0"}, "bad value for --sim-speed: 0"},
        {{"--simulate", "--sim-temperature", "warm"}, "bad value for --sim-temperature: warm"},
        {{"--simulate", "--sim-position", "1.5"}, "bad value for --sim-position: 1.5"},
        {{"--simulate", "--sim-late", "-3"}, "bad value for --sim-late: -3"},
        {{"--simulate", "--sim-late"}, "--sim-late needs a value"},
        {{"--sim-model", "plain"}, "the --sim-... options need --simulate"},
    };
    for (const Refusal& c : cases)
        EXPECT_EQ(parseCommandLine(c.arguments).error, c.error) << c.arguments.join(' ').toStdString();
}

TEST(CommandLine, PassesAcceptedSimulatorValuesOnUnderTheSimulatorsNames) {
    const CommandLine line =
        parseCommandLine({"--simulate", "--sim-model", "plain", "--sim-speed", "20", "--sim-no-probe"});
    EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_EQ(line.simulatorArguments, QStringList({"--model", "plain", "--speed", "20", "--no-probe"}));
}

// A desktop start shows the windows anyway: --windows changes nothing
// there, and asking for windows and for none at once is refused.
TEST(CommandLine, WindowsIsAcceptedAndExcludesHeadless) {
    const CommandLine windowed = parseCommandLine({"--windows", "--simulate"});
    EXPECT_TRUE(windowed.error.isEmpty()) << windowed.error.toStdString();
    EXPECT_FALSE(windowed.headless);
    for (const QStringList& both : {QStringList{"--headless", "--windows"}, QStringList{"--windows", "--headless"}})
        EXPECT_EQ(parseCommandLine(both).error, "--headless and --windows exclude each other")
            << both.join(' ').toStdString();
}

TEST(CommandLine, QuietStartIsAnOptionOfItsOwn) {
    EXPECT_FALSE(parseCommandLine({"--simulate"}).quietStart);
    const CommandLine quiet = parseCommandLine({"--quiet-start", "--headless"});
    EXPECT_TRUE(quiet.error.isEmpty()) << quiet.error.toStdString();
    EXPECT_TRUE(quiet.quietStart);
}

TEST(CommandLine, VerboseIsAnOptionAndHelpNamesTheLog) {
    EXPECT_FALSE(parseCommandLine({}).verbose);
    EXPECT_TRUE(parseCommandLine({"--verbose"}).verbose);
    const QString help = commandLineHelp();
    for (const char* words : {"--verbose", "$XDG_STATE_HOME/varno-dravo/varno-dravo.log", "~/.local/state"})
        EXPECT_TRUE(help.contains(words)) << words;
}

// --help is where a person starting from indiserver looks first.
TEST(CommandLine, HelpTellsOfIndiModeAndWhereItsOptionsComeFrom) {
    const QString help = commandLineHelp();
    for (const char* words : {"--quiet-start", "INDI mode", "indi_varno_dravo", "VARNO_DRAVO_OPTIONS", "--windows",
                              "Exit status", "varno-dravo(1)"})
        EXPECT_TRUE(help.contains(words)) << words;
}

TEST(CommandLine, PortsTakeANumberUpTo65535) {
    struct Case {
        QStringList args;
        std::optional<quint16> alpaca;  // none: the settings file decides
        std::optional<quint16> page;
        QString error;
    };
    for (const Case& c : {
             Case{{}, {}, {}, ""},
             Case{{"--alpaca-port", "0", "--page-port", "11112"}, 0, 11112, ""},
             Case{{"--page-port", "65536"}, {}, {}, "--page-port needs a port number, not 65536"},
             Case{{"--alpaca-port", "x"}, {}, {}, "--alpaca-port needs a port number, not x"},
             Case{{"--page-port"}, {}, {}, "--page-port needs a value"},
         }) {
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.error, c.error) << c.args.join(' ').toStdString();
        if (!c.error.isEmpty()) continue;
        EXPECT_EQ(line.alpacaPort, c.alpaca) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.pagePort, c.page) << c.args.join(' ').toStdString();
    }
}

}  // namespace
