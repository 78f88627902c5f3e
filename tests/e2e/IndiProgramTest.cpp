// SPDX-License-Identifier: GPL-3.0-or-later
// indi_varno_dravo as indiserver runs it, on its standard input and output:
// on the simulator program on a pseudo-terminal of the test's own, so that
// the test can ask the controller where it is after the driver has ended;
// and on a desktop, where nothing may wait for a person.

#include "e2e/RealTime.h"
#include "e2e/SimulatorProgram.h"
#include "e2e/VirtualDisplay.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kStartMs = 20000;
constexpr int kConnectMs = 20000;  // the connection waits about 5 s on real time
constexpr int kEndMs = 15000;
constexpr qint32 kTarget = 30000;  // far enough that the move is still running when the input ends

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// indi_varno_dravo as indiserver starts it, with these options in its
// variable; what it writes on standard error goes to stderr.txt in dir.
void startIndiProgram(QProcess& driver, QProcessEnvironment environment, const QTemporaryDir& dir,
                      const QString& options) {
    environment.insert("VARNO_DRAVO_OPTIONS", options);
    driver.setStandardErrorFile(dir.filePath("stderr.txt"));
    startInTestHome(driver, binDir() + "/app/indi_varno_dravo", {}, environment);
}

// Options for the driver's own simulated controller, with a settings file
// of its own in dir.
QString simulatedOptions(const QTemporaryDir& dir) {
    QFile file(dir.filePath("settings.ini"));
    if (file.open(QIODevice::WriteOnly)) file.write("RegVer=6.0.0\n");
    return "--simulate --alpaca-port 0 --settings '" + file.fileName() + "'";
}

// Ends as indiserver ends it, by closing its input; true when it ended
// cleanly.
bool endsWithItsInput(QProcess& driver) {
    driver.closeWriteChannel();
    return driver.waitForFinished(kEndMs) && driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0;
}

// A client's first request; true once the answer describes the device,
// false at once if the driver ends first. What it said is added to said.
bool describesItsDevice(QProcess& driver, QByteArray& said) {
    driver.write("<getProperties version='1.7'/>");
    const auto described = [&] { return (said += driver.readAllStandardOutput()).contains("CONNECTION"); };
    waitFor([&] { return described() || driver.state() == QProcess::NotRunning; }, kStartMs);
    return described();
}

// indiserver closes the driver's input when it stops it: a move running
// then is halted, where the motor stopped is stored, and the driver ends.
TEST(IndiProgram, InputEndingDuringAMoveStopsTheMotorAndStoresWhereItStopped) {
    QTemporaryDir dir;
    SimulatorProgram simulator;
    const QString device = simulator.start({"--model", "plain"});
    ASSERT_FALSE(device.isEmpty()) << "the simulator did not start";

    const QString settings = dir.filePath("settings.ini");
    {
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RegVer=6.0.0\nAbsolute=True\nCOM PortF=2\nPosition=0\n\n[Ports]\nCOM2=" + device.toLocal8Bit() +
                   "\n");
    }
    QProcess driver;
    startIndiProgram(driver, QProcessEnvironment::systemEnvironment(), dir,
                     "--headless --alpaca-port 0 --settings '" + settings + "'");
    const auto killDriver = qScopeGuard([&] {
        if (driver.state() != QProcess::NotRunning) driver.kill();
        driver.waitForFinished(kEndMs);
    });
    QByteArray said;
    const auto saidSoFar = [&] { return said += driver.readAllStandardOutput(); };

    ASSERT_TRUE(describesItsDevice(driver, said)) << readAll(dir.filePath("stderr.txt")).toStdString();
    driver.write(
        "<newSwitchVector device='VARNO DRAVO' name='CONNECTION'>"
        "<oneSwitch name='CONNECT'>On</oneSwitch></newSwitchVector>");
    static const QRegularExpression connected("setSwitchVector[^>]*name=\"CONNECTION\"[^>]*state=\"Ok\"");
    ASSERT_TRUE(waitFor([&] { return connected.match(QString::fromUtf8(saidSoFar())).hasMatch(); }, kConnectMs))
        << said.toStdString();
    driver.write(
        "<newNumberVector device='VARNO DRAVO' name='ABS_FOCUS_POSITION'>"
        "<oneNumber name='FOCUS_ABSOLUTE_POSITION'>" +
        QByteArray::number(kTarget) + "</oneNumber></newNumberVector>");
    ASSERT_TRUE(waitFor([&] { return simulator.status().value_or(SimulatorProgram::Status{}).moving; }, kStartMs));

    driver.closeWriteChannel();
    ASSERT_TRUE(driver.waitForFinished(kEndMs)) << "still running after its input ended";
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
    const auto status = simulator.status();
    ASSERT_TRUE(status) << "the simulator does not answer";
    EXPECT_FALSE(status->moving) << "the motor ran on";
    EXPECT_LT(status->position, kTarget);
    EXPECT_TRUE(readAll(settings).contains(QStringLiteral("\nPosition=%1\n").arg(status->position)))
        << "controller at " << status->position << ", settings:\n"
        << readAll(settings).toStdString();
}

// KStars starts indiserver on the desktop: without --windows the driver
// never touches the display, so one it cannot use does not matter.
TEST(IndiProgram, StartedOnADesktopAnswersWithoutTheDisplay) {
    QTemporaryDir dir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("DISPLAY", "nowhere.invalid:0");  // a reserved name: no X server there
    QProcess driver;
    startIndiProgram(driver, environment, dir, simulatedOptions(dir));
    QByteArray said;
    ASSERT_TRUE(describesItsDevice(driver, said)) << readAll(dir.filePath("stderr.txt")).toStdString();
    EXPECT_TRUE(endsWithItsInput(driver)) << readAll(dir.filePath("stderr.txt")).toStdString();
}

// The hand box shows only when asked for; either way the start-up's boxes
// are lines on standard error, and INDI clients are answered at once.
TEST(IndiProgram, OnADisplayTheWindowsShowOnlyWhenAskedAndNoBoxWaits) {
    if (!VirtualDisplay::available()) GTEST_SKIP() << "needs Xvfb and xdotool";
    VirtualDisplay display;
    ASSERT_TRUE(display.start());
    for (const bool windows : {false, true}) {
        SCOPED_TRACE(windows ? "--windows" : "no --windows");
        QTemporaryDir dir;
        QProcess driver;
        const QString options = simulatedOptions(dir) + (windows ? " --windows" : "");
        startIndiProgram(driver, display.environment(), dir, options);
        QByteArray said;
        ASSERT_TRUE(describesItsDevice(driver, said)) << readAll(dir.filePath("stderr.txt")).toStdString();
        if (windows)
            EXPECT_TRUE(waitFor([&] { return !display.windowsTitled(kHandBoxTitle).isEmpty(); }, kStartMs));
        else
            EXPECT_TRUE(display.windowsTitled(kHandBoxTitle).isEmpty());
        EXPECT_TRUE(display.windowsTitled(kMessageTitle).isEmpty());
        EXPECT_TRUE(readAll(dir.filePath("stderr.txt")).contains("message: VARNO DRAVO Done open"));
        EXPECT_TRUE(endsWithItsInput(driver)) << readAll(dir.filePath("stderr.txt")).toStdString();
    }
}

}  // namespace
