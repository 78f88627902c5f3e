// indi_varno_dravo as indiserver runs it, on its standard input and output,
// with the simulator program on a pseudo-terminal of its own, so that the
// test can ask the controller where it is after the driver has ended.

#include "e2e/SimulatorProgram.h"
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", dir.path());
    environment.insert("VARNO_DRAVO_OPTIONS", "--headless --alpaca-port 0 --settings '" + settings + "'");
    driver.setProcessEnvironment(environment);
    driver.setStandardErrorFile(dir.filePath("stderr.txt"));
    driver.start(binDir() + "/app/indi_varno_dravo");
    const auto killDriver = qScopeGuard([&] {
        if (driver.state() != QProcess::NotRunning) driver.kill();
        driver.waitForFinished(kEndMs);
    });
    QByteArray said;
    const auto saidSoFar = [&] { return said += driver.readAllStandardOutput(); };

    driver.write("<getProperties version='1.7'/>");
    ASSERT_TRUE(waitFor([&] { return saidSoFar().contains("CONNECTION"); }, kStartMs))
        << readAll(dir.filePath("stderr.txt")).toStdString();
    driver.write("<newSwitchVector device='VARNO DRAVO' name='CONNECTION'>"
                 "<oneSwitch name='CONNECT'>On</oneSwitch></newSwitchVector>");
    static const QRegularExpression connected("setSwitchVector[^>]*name=\"CONNECTION\"[^>]*state=\"Ok\"");
    ASSERT_TRUE(waitFor([&] { return connected.match(QString::fromUtf8(saidSoFar())).hasMatch(); }, kConnectMs))
        << said.toStdString();
    driver.write("<newNumberVector device='VARNO DRAVO' name='ABS_FOCUS_POSITION'>"
                 "<oneNumber name='FOCUS_ABSOLUTE_POSITION'>" + QByteArray::number(kTarget) +
                 "</oneNumber></newNumberVector>");
    ASSERT_TRUE(waitFor([&] { return simulator.status().value_or(SimulatorProgram::Status{}).moving; }, kStartMs));

    driver.closeWriteChannel();
    ASSERT_TRUE(driver.waitForFinished(kEndMs)) << "still running after its input ended";
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
    const auto status = simulator.status();
    ASSERT_TRUE(status) << "the simulator does not answer";
    EXPECT_FALSE(status->moving) << "the motor ran on";
    EXPECT_LT(status->position, kTarget);
    EXPECT_TRUE(readAll(settings).contains(QStringLiteral("\nPosition=%1\n").arg(status->position)))
        << "controller at " << status->position << ", settings:\n" << readAll(settings).toStdString();
}

}  // namespace
