// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/Callgrind.h"

#include "bench/Rounds.h"
#include "bench/Stats.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace callgrind {

namespace {

constexpr auto kSettle = std::chrono::seconds(3);   // the link's own traffic dies down
constexpr auto kWindow = std::chrono::seconds(10);  // counted: ten readings of the poll loop

void control(qint64 pid, const char* what) {
    if (QProcess::execute(controlProgram(), {what, QString::number(pid)}) != 0)
        throw std::runtime_error(std::string("callgrind_control ") + what + " failed");
}

// The instructions of the newest dump of a process, from its summary line.
double dumpedInstructions(const QTemporaryDir& dumps, const std::string& name, qint64 pid) {
    const QDir dir(dumps.path());
    const QStringList files =
        dir.entryList({QString("%1.%2.*").arg(QString::fromStdString(name)).arg(pid)}, QDir::Files, QDir::Time);
    if (files.isEmpty()) throw std::runtime_error("no callgrind dump");
    QFile dump(dir.filePath(files.first()));
    if (!dump.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the callgrind dump");
    while (!dump.atEnd()) {
        const QByteArray line = dump.readLine().trimmed();
        if (line.startsWith("summary:")) return line.mid(8).trimmed().toDouble();
    }
    throw std::runtime_error("the callgrind dump has no summary");
}

}  // namespace

QString controlProgram() {
    if (QStandardPaths::findExecutable("valgrind").isEmpty()) return {};
    return QStandardPaths::findExecutable("callgrind_control");
}

void require() {
    if (controlProgram().isEmpty()) throw std::runtime_error("needs valgrind (Debian package valgrind)");
}

QStringList wrapper(const QTemporaryDir& dumps, const std::string& name) {
    return {"valgrind", "--tool=callgrind",
            "--callgrind-out-file=" + dumps.filePath(QString::fromStdString(name)) + ".%p"};
}

// Zeroes the counts, waits, dumps.
double instructionsPerSecond(const QTemporaryDir& dumps, const std::string& name, qint64 pid) {
    std::this_thread::sleep_for(kSettle);
    control(pid, "-z");
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWindow);
    control(pid, "-d");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return dumpedInstructions(dumps, name, pid) / seconds;
}

std::vector<double> compareInRounds(benchmark::State& state, int rounds, const std::vector<Counted>& programs) {
    const auto start = std::chrono::steady_clock::now();
    const QTemporaryDir dumps;
    std::vector<std::vector<double>> counts(programs.size()), ratios(programs.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t p = 0; p < programs.size(); ++p) counts[p].push_back(programs[p].run(dumps, programs[p].name));
        for (std::size_t p = 1; p < programs.size(); ++p)
            if (programs[p].floor) ratios[p].push_back(counts[0].back() / counts[p].back());
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::vector<double> medians;
    for (std::size_t p = 0; p < programs.size(); ++p) {
        state.counters[programs[p].name + "_instr_per_s"] = median(counts[p]);
        if (p == 0 || !programs[p].floor) continue;
        reportSpread(state, "over_" + programs[p].name, ratios[p]);
        medians.push_back(median(ratios[p]));
    }
    state.counters["rounds"] = rounds;
    return medians;
}

}  // namespace callgrind
