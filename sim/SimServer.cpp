// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimServer.h"

#include "sim/ControlCommands.h"
#include "sim/Controller.h"
#include "sim/PseudoTerminal.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <unistd.h>

namespace sim {

namespace {

// Bytes taken from the terminal or standard input in one read.
constexpr int kReadChunk = 256;

// The signal handler's only way to reach the loop: a byte in this pipe.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

bool watchSignals() {
    if (::pipe(signalPipe) != 0) return false;
    fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void printLine(FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
}

// The identification byte would be invisible on a terminal.
QString readable(QString command) {
    return command.replace(QChar(Controller::kAck), "<ACK>");
}

class Server {
public:
    Server(const SimArguments& arguments, PseudoTerminal& terminal)
        : trace_(arguments.trace), reportStops_(arguments.reportStops), terminal_(terminal),
          controller_([this] { return clock_.elapsed(); }, arguments.controller) {
        clock_.start();
        clockStartUs_ = monotonicUs();
        reportedStopUs_ = controller_.motorStopUs();
        controller_.setLateMs(arguments.lateMs);
    }

    int run();

private:
    int pollTimeout() const;
    bool receive();
    bool control();
    void deliver();
    void reportStop();

    static qint64 monotonicUs();

    const bool trace_;
    const bool reportStops_;
    PseudoTerminal& terminal_;
    QElapsedTimer clock_;
    qint64 clockStartUs_ = 0;  // clock_'s start on the monotonic clock
    qint64 reportedStopUs_ = 0;
    Controller controller_;
    bool inputOpen_ = true;
    QByteArray partialLine_;
};

int Server::run() {
    for (;;) {
        pollfd watched[] = {
            {signalPipe[0], POLLIN, 0}, {terminal_.master(), POLLIN, 0}, {inputOpen_ ? STDIN_FILENO : -1, POLLIN, 0}};
        if (::poll(watched, 3, pollTimeout()) < 0 && errno != EINTR) {
            printLine(stderr, QString("poll failed: ") + std::strerror(errno));
            return 1;
        }
        if (watched[0].revents) return 0;
        if (watched[1].revents && !receive()) return 1;
        if (watched[2].revents && !control()) return 0;
        deliver();
    }
}

// Sleeps until the next reply byte is due, or for ever when none is
// pending; while the line is noisy, until the next stray character.
int Server::pollTimeout() const {
    const auto due = controller_.timeWhenAvailable(1);
    const int noiseMs = controller_.noise() ? int(Controller::kNoiseIntervalUs / 1000) : -1;
    if (!due) return noiseMs;
    const int replyMs =
        static_cast<int>(std::clamp<qint64>(*due - clock_.elapsed(), 0, std::numeric_limits<int>::max()));
    return noiseMs < 0 ? replyMs : std::min(replyMs, noiseMs);
}

// Returns false when the terminal has failed.
bool Server::receive() {
    char buffer[kReadChunk];
    const ssize_t length = ::read(terminal_.master(), buffer, sizeof buffer);
    if (length < 0) {
        if (errno == EAGAIN || errno == EINTR) return true;
        printLine(stderr, QString("terminal read failed: ") + std::strerror(errno));
        return false;
    }
    controller_.input(QByteArray(buffer, static_cast<int>(length)));
    if (trace_)
        for (const QString& command : controller_.transcript()) printLine(stderr, readable(command));
    controller_.clearTranscript();
    if (reportStops_) reportStop();
    return true;
}

// A move was started: when it ends, on the monotonic clock other programs
// read too. The controller's clock counts whole milliseconds, so the motor
// reads as still from the first millisecond at or after its last step.
void Server::reportStop() {
    const qint64 stopUs = controller_.motorStopUs();
    if (stopUs == reportedStopUs_) return;
    reportedStopUs_ = stopUs;
    const qint64 stillUs = (stopUs + 999) / 1000 * 1000;
    std::fprintf(stderr, "motor stops at %lld\n", static_cast<long long>(clockStartUs_ + stillUs));
    std::fflush(stderr);
}

qint64 Server::monotonicUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Returns false on "quit".
bool Server::control() {
    char buffer[kReadChunk];
    const ssize_t length = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (length <= 0) {
        if (length < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        inputOpen_ = false;
        return true;
    }
    partialLine_.append(buffer, static_cast<int>(length));
    for (qsizetype end; (end = partialLine_.indexOf('\n')) >= 0;) {
        const QString line = QString::fromLocal8Bit(partialLine_.left(end));
        partialLine_.remove(0, end + 1);
        const ControlResult result = applyControlCommand(controller_, line);
        if (!result.output.isEmpty()) printLine(stdout, result.output);
        if (!result.error.isEmpty()) printLine(stderr, result.error);
        if (result.quit) return false;
    }
    return true;
}

// Writes the reply bytes that have reached the end of the line. With no one
// reading the terminal and its buffer full, they are lost, as on a real line.
void Server::deliver() {
    const int arrived = controller_.availableAt(clock_.elapsed());
    if (arrived == 0) return;
    const QByteArray bytes = controller_.read(arrived);
    [[maybe_unused]] const ssize_t written = ::write(terminal_.master(), bytes.constData(), bytes.size());
}

}  // namespace

int serve(const SimArguments& arguments, PseudoTerminal& terminal) {
    if (!watchSignals()) {
        printLine(stderr, QString("cannot watch signals: ") + std::strerror(errno));
        return 1;
    }
    return Server(arguments, terminal).run();
}

}  // namespace sim
