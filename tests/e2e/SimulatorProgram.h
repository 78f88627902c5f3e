// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "e2e/RealTime.h"

#include <QProcess>
#include <QRegularExpression>

#include <optional>

// The simulator program beside the driver under test, on a pseudo-terminal
// of its own: the test injects faults and asks where the motor is, also
// after the driver has ended.
class SimulatorProgram {
public:
    // Waits for a start, an answer or an end, ms.
    static constexpr int kWaitMs = 10'000;

    struct Status {
        qint32 position = 0;
        bool moving = false;
    };

    ~SimulatorProgram() {
        if (process_.state() == QProcess::NotRunning) return;
        control("quit");
        if (!process_.waitForFinished(kWaitMs)) process_.kill();
        process_.waitForFinished(kWaitMs);
    }

    // The device path it serves; empty when it did not start.
    QString start(const QStringList& arguments) {
        process_.start(binDir() + "/sim/varno-dravo-sim", arguments);
        if (!waitFor([&] { return process_.canReadLine(); }, kWaitMs)) return {};
        const QString device = QString::fromLocal8Bit(process_.readLine()).trimmed();
        return device.startsWith("/dev/") ? device : QString();
    }

    void control(const QByteArray& command) {
        process_.write(command + "\n");
        process_.waitForBytesWritten(kWaitMs);
    }

    // What it answers to "status"; nothing when it does not answer.
    std::optional<Status> status() {
        process_.readAll();
        control("status");
        static const QRegularExpression line("position=(-?\\d+) moving=([01])");
        QRegularExpressionMatch match;
        waitFor(
            [&] {
                if (process_.canReadLine()) match = line.match(QString::fromLocal8Bit(process_.readLine()));
                return match.hasMatch();
            },
            kWaitMs);
        if (!match.hasMatch()) return std::nullopt;
        return Status{match.captured(1).toInt(), match.captured(2) == "1"};
    }

    // The commands it received since the last call, one a line, when it
    // was started with --trace.
    QStringList takeCommands() {
        trace_ += QString::fromLocal8Bit(process_.readAllStandardError());
        const qsizetype end = trace_.lastIndexOf(u'\n') + 1;
        const QStringList lines = trace_.left(end).split(u'\n', Qt::SkipEmptyParts);
        trace_.remove(0, end);
        return lines;
    }

private:
    QProcess process_;
    QString trace_;
};
