// indi_varno_dravo as indiserver runs it, on its standard input and output,
// with the simulator program on a pseudo-terminal of its own, so that the
// test can ask the controller where it is after the driver has ended.

#include "e2e/RealTime.h"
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

// What the simulator says about its controller: "position=N moving=0|1 ...".
QString simulatorStatus(QProcess& simulator) {
    simulator.readAll();
    simulator.write("status\n");
    QString line;
    waitFor(
        [&] {
            if (simulator.canReadLine()) line = QString::fromLocal8Bit(simulator.readLine()).trimmed();
            return line.startsWith("position=");
        },
        kStartMs);
    return line;
}

// indiserver closes the driver's input when it stops it: a move running
// then is halted, where the motor stopped is stored, and the driver ends.
TEST(IndiProgram, InputEndingDuringAMoveStopsTheMotorAndStoresWhereItStopped) {
    QTemporaryDir dir;
    QProcess simulator;
    simulator.start(binDir() + "/sim/varno-dravo-sim", {"--model", "plain"});
    ASSERT_TRUE(waitFor([&] { return simulator.canReadLine(); }, kStartMs));
    const QString device = QString::fromLocal8Bit(simulator.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith("/dev/")) << device.toStdString();
    const auto endSimulator = qScopeGuard([&] {
        simulator.write("quit\n");
        if (!simulator.waitForFinished(kEndMs)) simulator.kill();
    });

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
    ASSERT_TRUE(waitFor([&] { return simulatorStatus(simulator).contains("moving=1"); }, kStartMs));

    driver.closeWriteChannel();
    ASSERT_TRUE(driver.waitForFinished(kEndMs)) << "still running after its input ended";
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
    const QString status = simulatorStatus(simulator);
    EXPECT_TRUE(status.contains("moving=0")) << "the motor ran on: " << status.toStdString();
    static const QRegularExpression position("position=(-?\\d+)");
    const QString stopped = position.match(status).captured(1);
    EXPECT_LT(stopped.toInt(), kTarget);
    EXPECT_TRUE(readAll(settings).contains("\nPosition=" + stopped + "\n"))
        << "controller at " << stopped.toStdString() << ", settings:\n" << readAll(settings).toStdString();
}

}  // namespace
