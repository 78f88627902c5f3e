// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/DriverProgram.h"

#include "support/TestHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <stdexcept>

namespace {

constexpr int kStartMs = 120000;  // start-up with all its message boxes, under valgrind too
constexpr int kStartPollMs = 50;  // how often the output is looked at meanwhile
constexpr int kStopMs = 10000;    // a clean shutdown saves the settings and ends the simulator

// The port the driver opens, COM2 by default, leads to the device when one is given.
void writeSettings(const QString& path, const QString& device) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
    file.write("RegVer=6.0.0\nAbsolute=True\n");
    if (!device.isEmpty()) file.write("\n[Ports]\nCOM2=" + device.toLocal8Bit() + "\n");
}

}  // namespace

QStringList driverCommand(const QTemporaryDir& dir, const DriverOptions& options) {
    const QString settings = dir.filePath("settings.ini");
    writeSettings(settings, options.device);
    QStringList program{QCoreApplication::applicationDirPath() + "/../app/varno-dravo",
                        "--headless",
                        "--settings",
                        settings,
                        "--alpaca-port",
                        "0"};
    if (options.device.isEmpty()) program << "--simulate" << options.simulatorOptions;
    return options.wrapper + program + options.arguments;
}

const QRegularExpression& alpacaServingLine() {
    static const QRegularExpression serving("Alpaca server on http://127\\.0\\.0\\.1:(\\d+)/");
    return serving;
}

DriverProgram::DriverProgram(const DriverOptions& options) {
    const QStringList command = driverCommand(dir_, options);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(dir_.filePath("stderr.txt"));
    startInTestHome(process_, command.first(), command.mid(1));

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStartMs && process_.state() != QProcess::NotRunning) {
        const QRegularExpressionMatch match = alpacaServingLine().match(errorOutput());
        if (match.hasMatch()) {
            port_ = quint16(match.captured(1).toUInt());
            return;
        }
        QThread::msleep(kStartPollMs);
    }
    throw std::runtime_error("varno-dravo did not start serving:\n" + errorOutput().toStdString());
}

DriverProgram::~DriverProgram() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(kStopMs)) process_.kill();
    process_.waitForFinished(kStopMs);
}

QString DriverProgram::errorOutput() const {
    QFile file(dir_.filePath("stderr.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}
