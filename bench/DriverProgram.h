#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// varno-dravo running headless against the simulator program, on a fresh
// absolute settings file and a home folder of its own, serving Alpaca on a
// port the system picked. Stopped with SIGTERM when it goes.
class DriverProgram {
public:
    // Throws std::runtime_error, with the program's output, when it does not
    // serve. A wrapper (valgrind and its options) runs the program under it.
    explicit DriverProgram(const QStringList& simulatorOptions = {}, const QStringList& wrapper = {});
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
