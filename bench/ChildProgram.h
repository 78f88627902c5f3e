// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A program of the benchmarks' own folder (a floor program).
QString benchProgram(const QString& name);

// A program of the build started for a benchmark, whose first line on
// standard output names what it serves (a port, a device). Terminated, and
// killed if need be, when it goes.
class ChildProgram {
public:
    // Throws std::runtime_error when the program does not start or print
    // its line. wrapper: a program it runs under (valgrind and its options).
    ChildProgram(const QString& program, const QStringList& arguments, const QStringList& wrapper = {});
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    const QString& firstLine() const { return firstLine_; }
    qint64 pid() const { return process_.processId(); }
    // Writes the line to its standard input.
    void send(const QByteArray& line);
    // Its standard error so far, kept in a file so that nobody has to read it meanwhile.
    QByteArray errorOutput() const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString firstLine_;
};
