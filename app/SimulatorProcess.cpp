// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SimulatorProcess.h"

#include "core/DriverState.h"
#include "sim/Controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

static_assert(sim::Controller::kStoredPositions == Dravo2Values::kSlots,
              "the simulator keeps as many stored positions as the driver knows a Dravo2 keeps");

constexpr int kStartTimeoutMs = 5000;
constexpr int kQuitTimeoutMs = 2000;
constexpr int kExitPollMs = 2;
const QString kProgram = QStringLiteral("varno-dravo-sim");

std::runtime_error notStarted(const QString& why) {
    return std::runtime_error("the simulator could not be started: " + why.toStdString());
}

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

void closeDescriptor(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The program as exec takes it: a bare name is looked for on PATH.
QByteArray executablePath(const QString& program) {
    if (program.contains(u'/')) return QFile::encodeName(program);
    const QString found = QStandardPaths::findExecutable(program);
    return QFile::encodeName(found.isEmpty() ? program : found);
}

// In the child, between fork and exec: async-signal-safe calls alone. The
// simulator is sent SIGTERM when the driver ends, however it ends (a SIGKILL
// from indiserver too), so that it never serves on for nobody. A driver that
// ended before the child asked for that shows in the child's new parent.
[[noreturn]] void runChild(pid_t driver, int input, int output, int execFailure, const char* path, char** argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != driver) ::_exit(1);
    if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0) ::_exit(127);
    ::execv(path, argv);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(execFailure, &error, sizeof error);
    ::_exit(127);
}

void sleepMs(int ms) {
    const timespec pause{0, long(ms) * 1'000'000};
    ::nanosleep(&pause, nullptr);
}

}  // namespace

SimulatorProcess::~SimulatorProcess() {
    if (pid_ > 0 && !waitForExit(0)) {
        try {
            control("quit");
        } catch (const std::runtime_error&) {}
        if (!waitForExit(kQuitTimeoutMs)) {
            ::kill(pid_, SIGKILL);
            waitForExit(kQuitTimeoutMs);
        }
    }
    closeDescriptors();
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

// Its standard input is a socket, so that a control line written after it
// ended is an error returned, not a SIGPIPE for the driver.
void SimulatorProcess::launch(const QStringList& arguments, const QString& named) {
    const QString program = named.isEmpty() ? findProgram() : named;
    if (program.isEmpty()) throw std::runtime_error("the simulator program varno-dravo-sim was not found");
    const QByteArray path = executablePath(program);
    std::vector<QByteArray> words{path};
    for (const QString& argument : arguments) words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int input[2], output[2], execFailure[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) throw notStarted(errnoText(errno));
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(execFailure, O_CLOEXEC) != 0) {
        const int error = errno;
        for (int fd : {input[0], input[1], output[0], output[1]}) ::close(fd);
        throw notStarted(errnoText(error));
    }
    const pid_t driver = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) runChild(driver, input[1], output[1], execFailure[1], path.constData(), argv.data());
    const int forkError = errno;
    for (int fd : {input[1], output[1], execFailure[1]}) ::close(fd);
    input_ = input[0];
    output_ = output[0];
    execFailure_ = execFailure[0];
    if (pid < 0) {
        closeDescriptors();
        throw notStarted(errnoText(forkError));
    }
    pid_ = pid;
}

QString SimulatorProcess::device() {
    if (!device_.isEmpty()) return device_;
    if (pid_ <= 0) throw notStarted(QStringLiteral("it was not launched"));
    waitForExec();
    device_ = readDeviceLine();
    closeDescriptor(output_);
    return device_;
}

// The failure pipe closes at a successful exec, or carries the errno of a failed one.
void SimulatorProcess::waitForExec() {
    if (execFailure_ < 0) return;
    int error = 0;
    ssize_t n;
    do n = ::read(execFailure_, &error, sizeof error);
    while (n < 0 && errno == EINTR);
    closeDescriptor(execFailure_);
    if (n == ssize_t(sizeof error)) throw notStarted(errnoText(error));
}

QString SimulatorProcess::readDeviceLine() {
    QByteArray arrived;
    QElapsedTimer clock;
    clock.start();
    while (!arrived.contains('\n')) {
        pollfd readable{output_, POLLIN, 0};
        const int left = int(std::max<qint64>(0, kStartTimeoutMs - clock.elapsed()));
        const int ready = ::poll(&readable, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        char chunk[256];
        const ssize_t n = ready > 0 ? ::read(output_, chunk, sizeof chunk) : 0;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("the simulator did not say which device it serves");
        arrived.append(chunk, n);
    }
    return QString::fromLocal8Bit(arrived.left(arrived.indexOf('\n'))).trimmed();
}

void SimulatorProcess::control(const QByteArray& command) {
    const QByteArray line = command + "\n";
    for (qsizetype sent = 0; sent < line.size();) {
        const ssize_t n = ::send(input_, line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw std::runtime_error("the simulator takes no control command: " + errnoText(errno).toStdString());
        sent += n;
    }
}

// True once the child has ended and been reaped.
bool SimulatorProcess::waitForExit(int ms) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const pid_t ended = ::waitpid(pid_, nullptr, WNOHANG);
        if (ended == pid_ || (ended < 0 && errno != EINTR)) {
            pid_ = -1;
            return true;
        }
        if (clock.elapsed() >= ms) return false;
        sleepMs(kExitPollMs);
    }
}

void SimulatorProcess::closeDescriptors() {
    for (int* fd : {&input_, &output_, &execFailure_}) closeDescriptor(*fd);
}
