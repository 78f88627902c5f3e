// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

// How the program is started.
struct DriverOptions {
    // The driver's --sim-... options of the simulator it starts.
    QStringList simulatorOptions{};
    // A device (a simulator's terminal) to use instead of --simulate.
    QString device{};
    // A program the driver runs under (valgrind and its options).
    QStringList wrapper{};
    // More of the driver's options (--quiet-start).
    QStringList arguments{};
};

// The program's command line, on a settings file it writes in dir: it
// serves Alpaca on a port the system picks and names it on standard error.
// Started with startInTestHome (tests/support/TestHome.h), in a home of its own.
QStringList driverCommand(const QTemporaryDir& dir, const DriverOptions& options);
// The line on standard error that names the Alpaca port, the port its first capture.
const QRegularExpression& alpacaServingLine();

// varno-dravo running headless, on a fresh absolute settings file and a home
// folder of its own, serving Alpaca on a port the system picked: against the
// simulator it starts itself, or against a serial device mapped to its port.
// Stopped with SIGTERM when it goes.
class DriverProgram {
public:
    // Throws std::runtime_error, with the program's output, when it does not serve.
    explicit DriverProgram(const DriverOptions& options = {});
    ~DriverProgram();
    DriverProgram(const DriverProgram&) = delete;
    DriverProgram& operator=(const DriverProgram&) = delete;

    quint16 port() const { return port_; }
    qint64 pid() const { return process_.processId(); }

private:
    QString errorOutput() const;

    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
};
