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
    for (const QStringList& both :
         {QStringList{"--headless", "--windows"}, QStringList{"--windows", "--headless"}})
        EXPECT_EQ(parseCommandLine(both).error, "--headless and --windows exclude each other")
            << both.join(' ').toStdString();
}

}  // namespace
