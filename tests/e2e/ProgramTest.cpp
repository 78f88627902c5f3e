// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/RealTime.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kStartMs = 20000;
constexpr int kSimulatorEndMs = 2000;

QStringList messagesIn(const QString& output) {
    QStringList messages;
    for (const QString& line : output.split('\n'))
        if (line.startsWith("message: ")) messages << line.mid(9);
    return messages;
}

// Starts the program headless on the simulator and waits for the start-up's
// last message; what the program said so far is in output.
bool startUpToDoneOpen(QProcess& driver, const QString& settings, QString& output) {
    startDriver(driver, {"--headless", "--simulate", "--settings", settings, "--alpaca-port", "0"});
    return waitFor(
        [&] {
            output += QString::fromLocal8Bit(driver.readAllStandardError());
            return output.contains("message: VARNO DRAVO Done open");
        },
        kStartMs);
}

TEST(Program, HeadlessRunShowsItsStartUpAndSavesOnSigterm) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.ini");
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RegVer=6.0.0\n");
    }
    QProcess driver;
    QString output;
    ASSERT_TRUE(startUpToDoneOpen(driver, settings, output)) << output.toStdString();
    const QStringList messages = messagesIn(output);
    ASSERT_GE(messages.size(), 3);
    EXPECT_EQ(messages.first(), "VARNO DRAVO entered Main");
    EXPECT_EQ(messages.indexOf("VARNO DRAVO Init Checking ASCOM profile") + 1,
              messages.indexOf("VARNO DRAVO loading from ASCOM profile"));
    EXPECT_LT(messages.indexOf("VARNO DRAVO priming temps"), messages.indexOf("VARNO DRAVO handbox show"));
    EXPECT_EQ(messages.last(), "VARNO DRAVO Done open");
    EXPECT_EQ(messages.size(), 26);

    driver.terminate();
    ASSERT_TRUE(driver.waitForFinished(kStartMs));
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(driver.exitCode(), 0);
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(file.readAll());
    for (const char* key : {"\nPosition=20000\n", "\nTemp=1\n", "\nLeft=100\n", "\nTop=100\n"})
        EXPECT_TRUE(stored.contains(key)) << key << stored.toStdString();
}

// Found before the start-up's message boxes, naming the option that helps.
TEST(Program, AlpacaPortInUseEndsTheStartAtOnce) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir dir;
    QProcess driver;
    startDriver(driver, {"--headless", "--simulate", "--settings", dir.filePath("settings.ini"), "--alpaca-port",
                         QString::number(holder.serverPort())});
    ASSERT_TRUE(driver.waitForFinished(kStartMs));
    EXPECT_EQ(driver.exitCode(), 1);
    const QString output = QString::fromLocal8Bit(driver.readAllStandardError());
    EXPECT_TRUE(output.contains("--alpaca-port")) << output.toStdString();
    EXPECT_TRUE(output.contains(QString::number(holder.serverPort()))) << output.toStdString();
    EXPECT_TRUE(messagesIn(output).isEmpty()) << output.toStdString();
}

// With no option, the settings file's [Alpaca] Port= decides: 0 has the
// system pick one, where the default would be 11111; a port taken is
// refused naming the key and the option.
TEST(Program, TheAlpacaPortComesFromTheSettingsFileWhenNoOptionGivesIt) {
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.ini");
    const auto startWithPort = [&](quint16 port, QProcess& driver) {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString("RegVer=6.0.0\n\n[Alpaca]\nPort=%1\n").arg(port).toUtf8());
        file.close();
        startDriver(driver, {"--headless", "--simulate", "--quiet-start", "--settings", settings});
    };
    QProcess refused;
    startWithPort(holder.serverPort(), refused);
    ASSERT_TRUE(refused.waitForFinished(kStartMs));
    EXPECT_EQ(refused.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(refused.readAllStandardError());
    EXPECT_TRUE(said.contains(QString("The Alpaca port %1 on 127.0.0.1 cannot be used").arg(holder.serverPort())))
        << said.toStdString();
    EXPECT_TRUE(said.contains("set Port=N in the [Alpaca] section of " + settings +
                              ", or start this one with "
                              "--alpaca-port N"))
        << said.toStdString();

    QProcess driver;
    QString output;
    startWithPort(0, driver);
    const QRegularExpressionMatch serving =
        waitForError(driver, QRegularExpression("Alpaca server on http://127\\.0\\.0\\.1:(\\d+)/"), output, kStartMs);
    ASSERT_TRUE(serving.hasMatch()) << output.toStdString();
    EXPECT_NE(serving.captured(1), "11111");
    driver.terminate();
    EXPECT_TRUE(driver.waitForFinished(kStartMs));
}

// Reported once, and the driver runs on with its settings in memory.
TEST(Program, SettingsFileThatCannotBeWrittenIsReportedOnce) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath("blocker");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QProcess driver;
    QString output;
    ASSERT_TRUE(startUpToDoneOpen(driver, blocker + "/settings.ini", output)) << output.toStdString();
    driver.terminate();
    ASSERT_TRUE(driver.waitForFinished(kStartMs));
    output += QString::fromLocal8Bit(driver.readAllStandardError());
    EXPECT_EQ(driver.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(output.count("Cannot write the settings file " + blocker + "/settings.ini"), 1) << output.toStdString();
    EXPECT_TRUE(output.contains("goes on with its settings in memory")) << output.toStdString();
}

// A process as /proc/<pid>/stat tells it: "pid (name) state parent ...".
struct ProcessStat {
    QString name;
    char state = 0;
    qint64 parent = 0;
};

std::optional<ProcessStat> readStat(const QString& pid) {
    QFile file("/proc/" + pid + "/stat");
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString line = QString::fromLocal8Bit(file.readAll());
    // The name may hold spaces and brackets; the last ')' ends it.
    const int open = line.indexOf('('), close = line.lastIndexOf(')');
    const QStringList rest = line.mid(close + 2).split(' ');
    if (open < 0 || rest.size() < 2) return std::nullopt;
    return ProcessStat{line.mid(open + 1, close - open - 1), rest[0].at(0).toLatin1(), rest[1].toLongLong()};
}

QList<qint64> childrenRunning(qint64 parent, const QString& program) {
    QList<qint64> children;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::optional<ProcessStat> stat = readStat(pid);
        if (stat && stat->parent == parent && stat->name == program) children << pid.toLongLong();
    }
    return children;
}

// Gone, or a zombie nobody has reaped yet: it runs no more.
bool hasEnded(qint64 pid) {
    const std::optional<ProcessStat> stat = readStat(QString::number(pid));
    return !stat || stat->state == 'Z';
}

// indiserver may stop the driver with SIGKILL: its simulator ends too.
TEST(Program, SimulatorEndsWhenTheDriverIsKilled) {
    QTemporaryDir dir;
    QProcess driver;
    QString output;
    ASSERT_TRUE(startUpToDoneOpen(driver, dir.filePath("settings.ini"), output)) << output.toStdString();
    const QList<qint64> simulators = childrenRunning(driver.processId(), "varno-dravo-sim");
    ASSERT_EQ(simulators.size(), 1) << output.toStdString();

    driver.kill();
    ASSERT_TRUE(driver.waitForFinished(kStartMs));
    EXPECT_TRUE(waitFor([&] { return hasEnded(simulators.first()); }, kSimulatorEndMs))
        << "the simulator " << simulators.first() << " still runs";
}

// A second driver on the same file would stack a second hand box on the
// first and write the file too: it says who holds the file and ends
// before its start-up, whatever way it names the file.
TEST(Program, ASecondDriverOnTheSameSettingsFileNamesTheFirstAndEnds) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.ini");
    QProcess first;
    QString output;
    ASSERT_TRUE(startUpToDoneOpen(first, settings, output)) << output.toStdString();
    ASSERT_TRUE(QFile::link(settings, dir.filePath("link.ini")));
    for (const QString& name : {settings, dir.filePath("link.ini")}) {
        QProcess second;
        startDriver(second, {"--headless", "--simulate", "--settings", name, "--alpaca-port", "0"});
        ASSERT_TRUE(second.waitForFinished(kStartMs));
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        EXPECT_EQ(second.exitCode(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(
            QString("another VARNO DRAVO driver (process %1) already uses the settings file").arg(first.processId())))
            << said.toStdString();
        EXPECT_TRUE(messagesIn(said).isEmpty()) << said.toStdString();
        EXPECT_FALSE(said.contains("simulated controller on")) << said.toStdString();
    }
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(kStartMs));
}

// The kernel lets go of the lock with the killed process: the next start
// on the file is not blocked.
TEST(Program, ALockLeftByAKilledDriverDoesNotBlockTheNextStart) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.ini");
    QProcess killed;
    QString output;
    ASSERT_TRUE(startUpToDoneOpen(killed, settings, output)) << output.toStdString();
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(kStartMs));
    ASSERT_TRUE(QFile::exists(settings + ".lock"));

    QProcess next;
    output.clear();
    EXPECT_TRUE(startUpToDoneOpen(next, settings, output)) << output.toStdString();
    next.terminate();
    EXPECT_TRUE(next.waitForFinished(kStartMs));
    EXPECT_EQ(next.exitCode(), 0);
}

// Headless, the quiet start prints none of the start-up's message lines.
TEST(Program, QuietStartPrintsNoStartUpLines) {
    QTemporaryDir dir;
    QProcess driver;
    QString output;
    EXPECT_NE(startHeadlessDriver(driver, dir.filePath("settings.ini"), {"--quiet-start"}, output, kStartMs), 0)
        << output.toStdString();
    EXPECT_EQ(messagesIn(output), QStringList()) << output.toStdString();
    driver.terminate();
    EXPECT_TRUE(driver.waitForFinished(kStartMs));
}

// The values of a file written by hand without RegVer are not lost: the
// file as written is kept beside it, and standard error says where.
TEST(Program, AHandWrittenSettingsFileIsKeptBeforeTheDefaultsReplaceIt) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.ini");
    const QByteArray written = "MaxStep=12345\nAbsolute=True\n";
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(written);
    }
    QProcess driver;
    QString output;
    EXPECT_NE(startHeadlessDriver(driver, settings, {"--quiet-start"}, output, kStartMs), 0) << output.toStdString();
    driver.terminate();
    EXPECT_TRUE(driver.waitForFinished(kStartMs));
    output += QString::fromLocal8Bit(driver.readAllStandardError());
    EXPECT_EQ(output.count("is kept as " + settings + ".before-6.0.0, with Absolute=True, MaxStep=12345."), 1)
        << output.toStdString();
    QFile kept(settings + ".before-6.0.0");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), written);
}

// A DISPLAY left from an ended X session is no display: one line, then
// headless; asked for the windows, the driver cannot run and says so.
TEST(Program, ADisplayThatCannotBeOpenedIsNoDisplay) {
    const QString stale = ":999";
    if (QFile::exists("/tmp/.X11-unix/X999")) GTEST_SKIP() << "display " << stale.toStdString() << " exists here";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"}) env.remove(name);
    env.insert("DISPLAY", stale);
    QTemporaryDir dir;
    const QStringList options{
        "--simulate", "--quiet-start", "--settings", dir.filePath("settings.ini"), "--alpaca-port", "0"};
    QProcess windows;
    startDriver(windows, options + QStringList{"--windows"}, env);
    ASSERT_TRUE(windows.waitForFinished(kStartMs));
    EXPECT_EQ(windows.exitCode(), 2);
    const QString refused = QString::fromLocal8Bit(windows.readAllStandardError());
    EXPECT_TRUE(refused.endsWith("\nvarno-dravo: cannot open display :999; --windows needs one\n") ||
                refused == "varno-dravo: cannot open display :999; --windows needs one\n")
        << refused.toStdString();

    QProcess driver;
    startDriver(driver, options, env);
    QString output;
    ASSERT_TRUE(waitForError(driver, QRegularExpression("Alpaca server on"), output, kStartMs).hasMatch())
        << output.toStdString();
    EXPECT_TRUE(output.contains("varno-dravo: cannot open display :999; running headless\n")) << output.toStdString();
    EXPECT_FALSE(output.contains("qt.qpa")) << "Qt's own lines besides: " << output.toStdString();
    driver.terminate();
    EXPECT_TRUE(driver.waitForFinished(kStartMs));
    EXPECT_EQ(driver.exitCode(), 0);
}

// On a display, a program whose windowed library is missing or is no
// library says why in one line and runs headless, as when the display
// cannot be opened; asked for the windows, it cannot run and says so.
TEST(Program, WithoutItsWindowedLibraryTheProgramRunsHeadless) {
    struct Case {
        const char* name;
        QByteArray library;  // what lies beside the program, none when null
        QString said;        // why, in the program's line
    };
    for (const Case& c : {Case{"missing", {}, "neither .* nor .*/varno-dravo-windows.so exists"},
                          Case{"not a library", "not a library\n", ".*varno-dravo-windows.so.*"}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString program = dir.filePath("varno-dravo");
        ASSERT_TRUE(QFile::copy(driverProgram(), program));
        ASSERT_TRUE(QFile::copy(binDir() + "/sim/varno-dravo-sim", dir.filePath("varno-dravo-sim")));
        if (!c.library.isNull()) {
            QFile library(dir.filePath("varno-dravo-windows.so"));
            ASSERT_TRUE(library.open(QIODevice::WriteOnly));
            library.write(c.library);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const QStringList options{
            "--simulate", "--quiet-start", "--settings", dir.filePath("settings.ini"), "--alpaca-port", "0"};
        const QString line = "varno-dravo: cannot load the windows: " + c.said;

        QProcess windows;
        startInTestHome(windows, program, options + QStringList{"--windows"}, env);
        ASSERT_TRUE(windows.waitForFinished(kStartMs));
        EXPECT_EQ(windows.exitCode(), 2);
        const QString refused = QString::fromLocal8Bit(windows.readAllStandardError());
        EXPECT_TRUE(QRegularExpression("(^|\n)" + line + "; --windows needs them\n$").match(refused).hasMatch())
            << refused.toStdString();

        QProcess driver;
        startInTestHome(driver, program, options, env);
        QString output;
        ASSERT_TRUE(waitForError(driver, QRegularExpression("Alpaca server on"), output, kStartMs).hasMatch())
            << output.toStdString();
        EXPECT_TRUE(QRegularExpression("(^|\n)" + line + "; running headless\n").match(output).hasMatch())
            << output.toStdString();
        driver.terminate();
        EXPECT_TRUE(driver.waitForFinished(kStartMs));
        EXPECT_EQ(driver.exitCode(), 0);
    }
}

TEST(Program, WrongOptionIsRefusedClearly) {
    QProcess driver;
    startDriver(driver, {"--bogus"});
    ASSERT_TRUE(driver.waitForFinished(kStartMs));
    EXPECT_EQ(driver.exitCode(), 2);
    EXPECT_TRUE(driver.readAllStandardError().contains("unknown option --bogus"));
}

}  // namespace
