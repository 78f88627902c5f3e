// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/ChildProgram.h"

#include <QCoreApplication>
#include <QFile>

#include <stdexcept>

namespace {

constexpr int kStartMs = 60000;  // start-up and the first line, under valgrind too
constexpr int kStopMs = 5000;

}  // namespace

QString benchProgram(const QString& name) {
    return QCoreApplication::applicationDirPath() + "/" + name;
}

ChildProgram::ChildProgram(const QString& program, const QStringList& arguments, const QStringList& wrapper) {
    process_.setStandardErrorFile(dir_.filePath("stderr.txt"));
    const QStringList command = wrapper + QStringList{program} + arguments;
    process_.start(command.first(), command.mid(1));
    if (!process_.waitForStarted(kStartMs)) throw std::runtime_error("cannot start " + program.toStdString());
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(kStartMs))
            throw std::runtime_error(program.toStdString() + " printed nothing: " + errorOutput().toStdString());
    }
    firstLine_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
}

ChildProgram::~ChildProgram() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(kStopMs)) process_.kill();
    process_.waitForFinished(kStopMs);
}

void ChildProgram::send(const QByteArray& line) {
    process_.write(line + "\n");
    if (!process_.waitForBytesWritten(kStartMs)) throw std::runtime_error("cannot write to a program");
}

QByteArray ChildProgram::errorOutput() const {
    QFile file(dir_.filePath("stderr.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
