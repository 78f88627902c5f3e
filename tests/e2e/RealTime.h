// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/QtRuntime.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <functional>

// Where CTest put the programs.
inline QString binDir() {
    const QByteArray dir = qgetenv("DRAVO_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + "/../.." : QString(dir);
}

inline QString driverProgram() {
    return binDir() + "/app/varno-dravo";
}

// Starts the driver program with arguments in a home of its own (see
// startInTestHome); returns that home folder.
inline QString startDriver(QProcess& driver, const QStringList& arguments,
                           const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment()) {
    return startInTestHome(driver, driverProgram(), arguments, base);
}

// Serves events on real time until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// Reads the program's standard error into output until a line matches, the
// program ends, or the time runs out; the match, when there is one.
inline QRegularExpressionMatch waitForError(QProcess& program, const QRegularExpression& line, QString& output,
                                            int timeoutMs) {
    QRegularExpressionMatch match;
    waitFor(
        [&] {
            output += QString::fromLocal8Bit(program.readAllStandardError());
            match = line.match(output);
            return match.hasMatch() || program.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return match;
}

// Starts the program headless on its simulated controller with this
// settings file and waits until it serves Alpaca: the port it serves, or 0
// when it does not (what it said is in output).
inline int startHeadlessDriver(QProcess& driver, const QString& settingsFile, const QStringList& options,
                               QString& output, int timeoutMs) {
    startDriver(driver,
                QStringList{"--headless", "--simulate", "--settings", settingsFile, "--alpaca-port", "0"} + options);
    static const QRegularExpression serving("Alpaca server on http://127\\.0\\.0\\.1:(\\d+)/");
    const QRegularExpressionMatch match = waitForError(driver, serving, output, timeoutMs);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The application's runtime, with message boxes recorded as well.
class RecordingRuntime : public QtRuntime {
public:
    RecordingRuntime() = default;
    void messageBox(const QString& text, MessageKind kind) override {
        messages << text;
        QtRuntime::messageBox(text, kind);
    }
    QStringList messages;
};
