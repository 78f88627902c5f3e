// SPDX-License-Identifier: GPL-3.0-or-later
// indi_varno_dravo under the real indiserver, driven by indi_getprop and
// indi_setprop, with an Alpaca client on the same process. indiserver
// listens on every address, so this runs in a network namespace of its
// own (see CMakeLists.txt), where it meets nothing of the computer's.

#include "e2e/RealTime.h"
#include "indi/IndiServerProcess.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kToolTimeoutMs = 10'000;
constexpr int kConnectTimeoutMs = 30'000;
constexpr int kMoveTimeoutMs = 60'000;
constexpr int kAlpacaPort = 11111;
const QString kDevice = QStringLiteral("VARNO DRAVO");

class IndiServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DRAVO_IN_NETNS")) GTEST_SKIP() << "runs in its own network namespace";
        ASSERT_FALSE(QStandardPaths::findExecutable("indiserver").isEmpty()) << "indi-bin is not installed";
        ASSERT_TRUE(home_.isValid());
        const QString settings = home_.filePath("settings.ini");
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RegVer=6.0.0\nAbsolute=True\nPosition=0\n");
        file.close();
        ASSERT_TRUE(server_.start(home_.path(), "--simulate --sim-speed 20 --headless --settings '" + settings + "'"));
    }

    QString run(const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.start(tool, QStringList{"-p", QString::number(IndiServerProcess::kPort), "-t", "2"} + arguments);
        if (!process.waitForFinished(kToolTimeoutMs)) {
            process.kill();
            process.waitForFinished(kToolTimeoutMs);
        }
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    QString getprop(const QString& element) { return run("indi_getprop", {kDevice + "." + element}); }
    void setprop(const QString& element) { run("indi_setprop", {kDevice + "." + element}); }
    bool eventually(const std::function<bool()>& condition, int timeoutMs) {
        return waitFor(
            [&] {
                if (condition()) return true;
                QThread::msleep(200);
                return false;
            },
            timeoutMs);
    }
    bool reads(const QString& element, const QString& value, int timeoutMs) {
        return eventually([&] { return getprop(element).contains(kDevice + "." + element + "=" + value); }, timeoutMs);
    }

    QTemporaryDir home_;
    IndiServerProcess server_;
};

}  // namespace

TEST_F(IndiServerTest, ListsConnectsMovesAbortsReadsTemperatureBesideAnAlpacaClientAndEndsWithIndiserver) {
    ASSERT_TRUE(reads("CONNECTION.DISCONNECT", "On", kConnectTimeoutMs)) << server_.log().toStdString();
    const QString unconnected = getprop("*.*");
    EXPECT_TRUE(unconnected.contains(kDevice + ".DRIVER_INFO.DRIVER_INTERFACE=8")) << unconnected.toStdString();
    EXPECT_FALSE(unconnected.contains(kDevice + ".FOCUS_MAX.")) << "defined before CONNECT";

    setprop("CONNECTION.CONNECT=On");
    ASSERT_TRUE(reads("CONNECTION.CONNECT", "On", kConnectTimeoutMs));
    const QString all = getprop("*.*");
    for (const char* element :
         {"ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION=", "REL_FOCUS_POSITION.FOCUS_RELATIVE_POSITION=",
          "FOCUS_MOTION.FOCUS_INWARD=", "FOCUS_MAX.FOCUS_MAX_VALUE=36000", "FOCUS_ABORT_MOTION.ABORT=Off"})
        EXPECT_TRUE(all.contains(kDevice + "." + element)) << element << "\n" << all.toStdString();
    EXPECT_TRUE(reads("FOCUS_TEMPERATURE.TEMPERATURE", "20", kToolTimeoutMs));

    setprop("ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION=1500");
    EXPECT_TRUE(reads("ABS_FOCUS_POSITION._STATE", "Busy", kToolTimeoutMs));
    ASSERT_TRUE(reads("ABS_FOCUS_POSITION._STATE", "Ok", kMoveTimeoutMs));
    EXPECT_TRUE(reads("ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION", "1500", kToolTimeoutMs));
    alpacaPut(kAlpacaPort, "connected", "Connected=True");
    EXPECT_EQ(alpacaGet(kAlpacaPort, "connected"), "true");
    EXPECT_EQ(alpacaGet(kAlpacaPort, "position"), "1500");

    setprop("ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION=30000");
    ASSERT_TRUE(reads("ABS_FOCUS_POSITION._STATE", "Busy", kToolTimeoutMs));
    EXPECT_EQ(alpacaGet(kAlpacaPort, "ismoving"), "true");
    ASSERT_TRUE(eventually([] { return alpacaGet(kAlpacaPort, "position").toInt() > 2000; }, kMoveTimeoutMs));
    setprop("FOCUS_ABORT_MOTION.ABORT=On");
    ASSERT_TRUE(reads("ABS_FOCUS_POSITION._STATE", "Idle", kMoveTimeoutMs));
    const int stopped = alpacaGet(kAlpacaPort, "position").toInt();
    EXPECT_GT(stopped, 2000);
    EXPECT_LT(stopped, 30000);

    const qint64 pid = server_.driverPid();
    ASSERT_GT(pid, 0) << server_.log().toStdString();
    ASSERT_TRUE(server_.terminate());
    EXPECT_TRUE(processEnded(pid, kToolTimeoutMs)) << "the driver outlived indiserver";
}

namespace {

// The INDI lines of the README's example that set properties, pointed at
// the test's indiserver.
QStringList readmeSetprops() {
    QFile file(DRAVO_SOURCE_DIR "/README.md");
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (!line.startsWith("indi_setprop ")) continue;
        QString command = line.section('#', 0, 0).trimmed();
        command.insert(int(strlen("indi_setprop ")), "-p " + QString::number(IndiServerProcess::kPort) + " ");
        lines << command;
    }
    return lines;
}

}  // namespace

// As a person types them on a new settings file, a relative focuser: the
// README's lines make it absolute, link it and move it.
TEST(IndiServerReadme, TheExampleWorksOnANewSettingsFile) {
    if (qEnvironmentVariableIsEmpty("DRAVO_IN_NETNS")) GTEST_SKIP() << "runs in its own network namespace";
    const QStringList commands = readmeSetprops();
    ASSERT_EQ(commands.size(), 3) << commands.join('\n').toStdString();
    QTemporaryDir home;
    IndiServerProcess server;
    ASSERT_TRUE(server.start(home.path(), "--simulate --sim-speed 20 --headless --quiet-start --settings '" +
                                              home.filePath("settings.ini") + "'"));
    const auto getprop = [](const QString& element) {
        QProcess tool;
        tool.start("indi_getprop",
                   {"-p", QString::number(IndiServerProcess::kPort), "-t", "2", kDevice + "." + element});
        tool.waitForFinished(kToolTimeoutMs);
        return QString::fromLocal8Bit(tool.readAllStandardOutput());
    };
    ASSERT_TRUE(waitFor([&] { return getprop("CONNECTION.DISCONNECT").contains("=On"); }, kConnectTimeoutMs))
        << server.log().toStdString();
    for (const QString& command : commands) {
        QProcess shell;
        shell.start("sh", {"-c", command});
        ASSERT_TRUE(shell.waitForFinished(kConnectTimeoutMs)) << command.toStdString();
        EXPECT_EQ(shell.exitCode(), 0) << command.toStdString() << ": " << shell.readAllStandardError().toStdString();
    }
    EXPECT_TRUE(waitFor([&] { return getprop("ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION").contains("=1500"); },
                        kMoveTimeoutMs))
        << server.log().toStdString();
}
