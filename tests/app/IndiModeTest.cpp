// SPDX-License-Identifier: GPL-3.0-or-later
// INDI mode's command line: the program's name decides, and its options
// come from VARNO_DRAVO_OPTIONS, split as a shell splits them.

#include "app/IndiMode.h"
#include "app/ShellWords.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

namespace {

class OptionsVariable {
public:
    explicit OptionsVariable(const QByteArray& value) { qputenv(qPrintable(kIndiOptionsVariable), value); }
    ~OptionsVariable() { qunsetenv(qPrintable(kIndiOptionsVariable)); }
};

}  // namespace

TEST(ShellWords, SplitAsAShellDoesWithoutExpanding) {
    struct Case {
        QString line;
        QStringList words;
    };
    const Case cases[] = {
        {"", {}},
        {"  --simulate\t--headless  ", {"--simulate", "--headless"}},
        {"--settings '/tmp/my settings.ini'", {"--settings", "/tmp/my settings.ini"}},
        {R"(--settings "/tmp/a \"b\" \c $HOME")", {"--settings", R"(/tmp/a "b" \c $HOME)"}},
        {R"(--settings /tmp/a\ b)", {"--settings", "/tmp/a b"}},
        {"--x=''", {"--x="}},
        {"''", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitShellWords(c.line), c.words) << c.line.toStdString();
    EXPECT_EQ(splitShellWords("--settings 'open"), std::nullopt);
    EXPECT_EQ(splitShellWords("--settings \"open"), std::nullopt);
}

TEST(IndiModeCommandLine, StartedAsIndiVarnoDravoTakesTheOptionsVariableAndCountsAsClientStarted) {
    OptionsVariable options("--simulate --settings '/tmp/a b.ini'");
    const CommandLine line = parseProgramCommandLine("/usr/bin/indi_varno_dravo", {"--headless"});
    EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_TRUE(line.indi);
    EXPECT_TRUE(line.embedding);
    EXPECT_TRUE(line.simulate);
    EXPECT_TRUE(line.headless);
    EXPECT_EQ(line.settingsFile, "/tmp/a b.ini");
}

// indiserver may start the driver on a desktop nobody watches.
TEST(IndiModeCommandLine, HeadlessUnlessTheOptionsAskForTheWindows) {
    struct Case {
        QByteArray variable;
        QStringList arguments;
        bool headless;
    };
    const Case cases[] = {
        {"", {}, true},
        {"--simulate", {}, true},
        {"--simulate --windows", {}, false},
        {"", {"--windows"}, false},
    };
    for (const Case& c : cases) {
        OptionsVariable options(c.variable);
        const CommandLine line = parseProgramCommandLine("/usr/bin/indi_varno_dravo", c.arguments);
        EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
        EXPECT_EQ(line.headless, c.headless) << c.variable.constData() << " " << c.arguments.join(' ').toStdString();
    }
}

TEST(IndiModeCommandLine, AnyOtherNameIgnoresTheOptionsVariable) {
    OptionsVariable options("--simulate");
    const CommandLine line = parseProgramCommandLine("/usr/bin/varno-dravo", {});
    EXPECT_FALSE(line.indi);
    EXPECT_FALSE(line.simulate);
    EXPECT_FALSE(line.embedding);
    EXPECT_FALSE(line.headless);
}

TEST(IndiModeCommandLine, ABadOptionInTheVariableIsAnError) {
    const QByteArray values[] = {"--no-such-option", "--settings 'open", "--windows --headless"};
    for (const QByteArray& value : values) {
        OptionsVariable options(value);
        EXPECT_FALSE(parseProgramCommandLine("indi_varno_dravo", {}).error.isEmpty()) << value.constData();
    }
}
