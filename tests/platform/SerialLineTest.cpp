// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SerialLine.h"

#include "PseudoTerminal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

// Pseudo-terminal slaves are serial lines, also through a link, as the
// simulator and the tests serve them; terminals a person or the system is
// at, and what is no terminal, are not.
TEST(SerialLine, TellsSerialLinesFromTerminalsAndFromWhatIsNoTerminal) {
    QTemporaryDir dir;
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    const QString link = pty.linkIn(dir.path());
    QFile plain(dir.filePath("plain-file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QFile::link(dir.filePath("nothing"), dir.filePath("dangling")));

    const struct {
        QString path;
        const char* why;
    } cases[] = {
        {pty.slavePath(), ""},
        {link, ""},
        {"/dev/tty", "is the controlling terminal, not a serial line"},
        {"/dev/ptmx", "is the pseudo-terminal multiplexer, not a serial line"},
        {"/dev/null", "is not a serial line"},
        {plain.fileName(), "is not a device"},
        {dir.path(), "is not a device"},
        {dir.filePath("ttyMissing"), "is not there"},
        {dir.filePath("dangling"), "is not there"},
    };
    for (const auto& c : cases) EXPECT_EQ(SerialLine::whyNot(c.path), c.why) << c.path.toStdString();
}

// A driver started from a terminal (indiserver in a shell) does not take
// that terminal for its controller. The child leads a session of its own
// whose controlling terminal is the pseudo-terminal.
TEST(SerialLine, TheTerminalTheDriverRunsInIsNoSerialLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    const QString slave = pty.slavePath();
    EXPECT_EXIT(
        {
            ::setsid();
            const int fd = ::open(QFile::encodeName(slave).constData(), O_RDWR);
            const bool told =
                fd >= 0 && SerialLine::whyNot(slave) == "is the terminal this driver runs in, not a serial line";
            ::_exit(told ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
