#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The controller simulator program, run beside the driver for --simulate.
class SimulatorProcess {
public:
    ~SimulatorProcess();
    // Starts the simulator and returns the device path it serves; throws
    // std::runtime_error with a clear message when it cannot be started.
    QString start(const QStringList& arguments);

private:
    static QString findProgram();
    QProcess process_;
};
