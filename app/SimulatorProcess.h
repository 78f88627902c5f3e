// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// The controller simulator program, run beside the driver for --simulate;
// it ends when the driver process ends, however that ends. The event loop
// watches none of its descriptors: the driver reads the one line that
// names its device, writes control lines and ends it, all at its own calls.
class SimulatorProcess {
public:
    SimulatorProcess() = default;
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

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
    void waitForExec();
    QString readDeviceLine();
    bool waitForExit(int ms);
    void closeDescriptors();

    pid_t pid_ = -1;
    int input_ = -1;        // its standard input: control lines
    int output_ = -1;       // its standard output, until it has named its device
    int execFailure_ = -1;  // closed by a successful exec; the errno of a failed one
    QString device_;
};
