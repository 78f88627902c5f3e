// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The controller simulator program, run beside the driver for --simulate;
// it ends when the driver process ends, however that ends.
class SimulatorProcess {
public:
    ~SimulatorProcess();
    // Starts the simulator (the program found beside the driver, unless one
    // is named) and returns the device path it serves; throws
    // std::runtime_error with a clear message when it cannot be started.
    QString start(const QStringList& arguments, const QString& program = {});
    // The same without waiting for it, so that it starts while the driver
    // does; throws only when there is no such program.
    void launch(const QStringList& arguments, const QString& program = {});
    // The device path it serves, waited for at the first call; throws as
    // start() does.
    QString device();
    // Sends one control command line ("mute", "temp 12.5", ...).
    void control(const QByteArray& command);

private:
    static QString findProgram();
    QProcess process_;
    QString device_;
};
