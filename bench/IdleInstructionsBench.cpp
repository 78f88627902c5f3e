// Instructions per second of the linked, idle, headless program against
// the floor program (a bare QCoreApplication with a 10 ms timer), each a
// separate process under callgrind, in alternating rounds: the median of
// the rounds' ratios and their spread. Instruction counts, unlike CPU time,
// repeat from run to run on these machines. Needs valgrind.

#include "bench/DriverProgram.h"
#include "bench/KeepAliveClient.h"
#include "bench/Stats.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr auto kSettle = std::chrono::seconds(3);   // the link's own traffic dies down
constexpr auto kWindow = std::chrono::seconds(10);  // counted: ten readings of the poll loop
constexpr int kStopMs = 30000;

const QByteArray kFocuser = "/api/v1/focuser/0/";

QString callgrindControl() {
    return QStandardPaths::findExecutable("callgrind_control");
}

QStringList callgrind(const QTemporaryDir& dumps, const char* name) {
    return {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + dumps.filePath(name) + ".%p"};
}

void control(qint64 pid, const char* what) {
    if (QProcess::execute(callgrindControl(), {what, QString::number(pid)}) != 0)
        throw std::runtime_error(std::string("callgrind_control ") + what + " failed");
}

// The instructions of the newest dump of a process, from its summary line.
double dumpedInstructions(const QTemporaryDir& dumps, const char* name, qint64 pid) {
    const QDir dir(dumps.path());
    const QStringList files = dir.entryList({QString("%1.%2.*").arg(name).arg(pid)}, QDir::Files, QDir::Time);
    if (files.isEmpty()) throw std::runtime_error("no callgrind dump");
    QFile dump(dir.filePath(files.first()));
    if (!dump.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the callgrind dump");
    while (!dump.atEnd()) {
        const QByteArray line = dump.readLine().trimmed();
        if (line.startsWith("summary:")) return line.mid(8).trimmed().toDouble();
    }
    throw std::runtime_error("the callgrind dump has no summary");
}

// Counts the window of a running process: zeroes, waits, dumps.
double instructionsPerSecond(const QTemporaryDir& dumps, const char* name, qint64 pid) {
    std::this_thread::sleep_for(kSettle);
    control(pid, "-z");
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWindow);
    control(pid, "-d");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return dumpedInstructions(dumps, name, pid) / seconds;
}

double driverRound(const QTemporaryDir& dumps) {
    DriverProgram program({.wrapper = callgrind(dumps, "driver")});
    KeepAliveClient client(program.port());
    if (!client.put(kFocuser + "connected", "Connected=True&ClientID=1").body.contains("\"ErrorNumber\":0"))
        throw std::runtime_error("the driver did not link");
    return instructionsPerSecond(dumps, "driver", program.pid());
}

double floorRound(const QTemporaryDir& dumps) {
    QProcess floor;
    const QStringList command =
        callgrind(dumps, "floor") + QStringList{QCoreApplication::applicationDirPath() + "/idle_floor"};
    floor.start(command.first(), command.mid(1));
    if (!floor.waitForStarted()) throw std::runtime_error("the floor program did not start");
    const double rate = instructionsPerSecond(dumps, "floor", floor.processId());
    floor.terminate();
    floor.waitForFinished(kStopMs);
    return rate;
}

void compare(benchmark::State& state) {
    QTemporaryDir dumps;
    std::vector<double> ratios, driver, floor;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            driver.push_back(driverRound(dumps));
            floor.push_back(floorRound(dumps));
            ratios.push_back(driver.back() / floor.back());
        }
    }
    state.counters["driver_instr_per_s"] = median(driver);
    state.counters["floor_instr_per_s"] = median(floor);
    const Spread spread = spreadOf(ratios);
    state.counters["ratio_median"] = spread.median;
    state.counters["ratio_min"] = spread.min;
    state.counters["ratio_max"] = spread.max;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (callgrindControl().isEmpty() || QStandardPaths::findExecutable("valgrind").isEmpty()) {
        std::fprintf(stderr, "idle_instructions_bench: needs valgrind (Debian package valgrind)\n");
        return 1;
    }
    try {
        benchmark::RegisterBenchmark("IdleInstructions/DriverOverFloor", compare)
            ->Iterations(1)
            ->UseRealTime()
            ->Unit(benchmark::kSecond);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "idle_instructions_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
