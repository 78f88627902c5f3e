// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SimulatorProcess.h"

#include "core/DriverState.h"
#include "sim/Controller.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <stdexcept>

#include <sys/prctl.h>
#include <unistd.h>

namespace {

static_assert(sim::Controller::kStoredPositions == Dravo2Values::kSlots,
              "the simulator keeps as many stored positions as the driver knows a Dravo2 keeps");

constexpr int kStartTimeoutMs = 5000;
constexpr int kQuitTimeoutMs = 2000;
const QString kProgram = QStringLiteral("varno-dravo-sim");

// The simulator is sent SIGTERM when the driver ends, however it ends (a
// SIGKILL from indiserver too), so that it never serves on for nobody. A
// driver that ended before the child asked for that shows in the child's
// new parent.
void endWithThisProcess(QProcess& process) {
    const pid_t driver = ::getpid();
    process.setChildProcessModifier([driver] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != driver) ::_exit(1);
    });
}

}  // namespace

SimulatorProcess::~SimulatorProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.write("quit\n");
    if (!process_.waitForFinished(kQuitTimeoutMs)) process_.kill();
    process_.waitForFinished(kQuitTimeoutMs);
}

// Beside the driver when installed, in the build tree's sim/ folder, or on PATH.
QString SimulatorProcess::findProgram() {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + "/" + kProgram, dir + "/../sim/" + kProgram})
        if (QFileInfo(candidate).isExecutable()) return candidate;
    return QStandardPaths::findExecutable(kProgram);
}

QString SimulatorProcess::start(const QStringList& arguments, const QString& program) {
    launch(arguments, program);
    return device();
}

void SimulatorProcess::launch(const QStringList& arguments, const QString& named) {
    const QString program = named.isEmpty() ? findProgram() : named;
    if (program.isEmpty()) throw std::runtime_error("the simulator program varno-dravo-sim was not found");
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithThisProcess(process_);
    process_.start(program, arguments);
}

QString SimulatorProcess::device() {
    if (!device_.isEmpty()) return device_;
    if (!process_.waitForStarted(kStartTimeoutMs))
        throw std::runtime_error("the simulator could not be started: " + process_.errorString().toStdString());
    while (!process_.canReadLine()) {
        if (!process_.waitForReadyRead(kStartTimeoutMs))
            throw std::runtime_error("the simulator did not say which device it serves");
    }
    device_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    return device_;
}

void SimulatorProcess::control(const QByteArray& command) {
    process_.write(command + "\n");
    process_.waitForBytesWritten(kStartTimeoutMs);
}
