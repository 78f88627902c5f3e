// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// Real-time waits of the program's tests, ms: long enough for a loaded
// machine, short enough to keep the tests quick.
constexpr int kStartMs = 5000;
constexpr int kReplyMs = 2000;
constexpr int kSilenceMs = 300;

QString programPath() {
    const QByteArray dir = qgetenv("DRAVO_BIN_DIR");
    const QString base = dir.isEmpty() ? QCoreApplication::applicationDirPath() + "/../.." : QString(dir);
    return base + "/sim/varno-dravo-sim";
}

// The simulator program, started with the given options.
struct Simulator {
    explicit Simulator(const QStringList& arguments) {
        process.start(programPath(), arguments);
        if (!process.waitForStarted(kStartMs)) return;
        while (!process.canReadLine() && process.waitForReadyRead(kStartMs)) {}
        devicePath = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~Simulator() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kStartMs);
        }
    }
    void control(const QByteArray& line) {
        process.write(line + "\n");
        process.waitForBytesWritten(kStartMs);
    }
    QString nextLine() {
        while (!process.canReadLine() && process.waitForReadyRead(kStartMs)) {}
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    QProcess process;
    QString devicePath;
};

// The pseudo-terminal as the driver's side sees it.
struct Terminal {
    explicit Terminal(const QString& path)
        : fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~Terminal() {
        if (fd >= 0) ::close(fd);
    }
    // Sends the command and collects up to count reply bytes within waitMs.
    QByteArray ask(const QByteArray& command, int count, int waitMs = kReplyMs) {
        if (::write(fd, command.constData(), command.size()) != command.size()) return "write failed";
        QByteArray reply;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (reply.size() < count && std::chrono::steady_clock::now() < end) {
            pollfd readable{fd, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (::poll(&readable, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, std::min<qsizetype>(sizeof buffer, count - reply.size()));
            if (n > 0) reply.append(buffer, static_cast<int>(n));
        }
        return reply;
    }
    int fd;
};

TEST(SimProgram, ServesTheProtocolAndTakesControlCommands) {
    QTemporaryDir dir;
    const QString link = dir.filePath("dravo");
    Simulator sim({"--position", "1234", "--link", link, "--trace"});
    ASSERT_FALSE(sim.devicePath.isEmpty()) << sim.process.readAllStandardError().toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.devicePath);
    {
        Terminal port(link);
        ASSERT_GE(port.fd, 0);
        EXPECT_EQ(port.ask("#\x06", 1), "S");
        EXPECT_EQ(port.ask(":RP", 7), "+001234");
    }
    Terminal reopened(sim.devicePath);
    ASSERT_GE(reopened.fd, 0);
    EXPECT_EQ(reopened.ask(":RT", 4), "0200");
    sim.control("mute");
    sim.control("status");
    EXPECT_EQ(sim.nextLine(), "position=1234 moving=0 temperature=20.0 probe=on");
    EXPECT_EQ(reopened.ask("\x06", 1, kSilenceMs), "");
    sim.control("quit");
    ASSERT_TRUE(sim.process.waitForFinished(kStartMs));
    EXPECT_EQ(sim.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.process.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(sim.process.readAllStandardError(), "#\n<ACK>\n:RP\n:RT\n<ACK>\n");
}

TEST(SimProgram, RunsOnAfterEndOfInputUntilTerminated) {
    QTemporaryDir dir;
    const QString link = dir.filePath("dravo");
    Simulator sim({"--model=plain", "--no-wire-time", "--link", link});
    ASSERT_FALSE(sim.devicePath.isEmpty());
    sim.process.closeWriteChannel();
    Terminal port(sim.devicePath);
    EXPECT_EQ(port.ask(":RP", 7), "+000000");
    EXPECT_EQ(port.ask(":RQ0", 7, kSilenceMs), "");
    EXPECT_EQ(sim.process.state(), QProcess::Running);
    sim.process.terminate();
    ASSERT_TRUE(sim.process.waitForFinished(kStartMs));
    EXPECT_EQ(sim.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.process.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

// Each move names the monotonic time its motor stops at, and the motor
// reads as still from then on.
TEST(SimProgram, ReportsWhenEachMoveStops) {
    Simulator sim({"--report-stops", "--speed", "10"});
    ASSERT_FALSE(sim.devicePath.isEmpty());
    Terminal port(sim.devicePath);
    const auto monotonicUs = [] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    const qint64 sentUs = monotonicUs();
    EXPECT_EQ(port.ask(":F10020#S", 1), "1");
    sim.process.setReadChannel(QProcess::StandardError);
    const QString line = sim.nextLine();
    ASSERT_TRUE(line.startsWith("motor stops at ")) << line.toStdString();
    const qint64 stopUs = line.mid(15).toLongLong();
    // 20 steps of 5 ms, after the command's 8 characters on the line.
    EXPECT_GE(stopUs, sentUs + 100000);
    EXPECT_LT(stopUs, sentUs + 100000 + kReplyMs * 1000);
    std::this_thread::sleep_for(std::chrono::microseconds(stopUs - monotonicUs()));
    EXPECT_EQ(port.ask("S", 1), "0");
}

TEST(SimProgram, RefusesABadOptionWithExitCode2) {
    QProcess process;
    process.start(programPath(), {"--model", "big"});
    ASSERT_TRUE(process.waitForFinished(kStartMs));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("bad value for --model: big"));
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

TEST(SimProgram, PrintsItsVersionAndServesNothing) {
    QProcess process;
    process.start(programPath(), {"--version"});
    ASSERT_TRUE(process.waitForFinished(kStartMs));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardOutput()), "varno-dravo-sim " DRAVO_VERSION "\n");
}

}  // namespace
