#include "bench/Callgrind.h"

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

}  // namespace

QString controlProgram() {
    if (QStandardPaths::findExecutable("valgrind").isEmpty()) return {};
    return QStandardPaths::findExecutable("callgrind_control");
}

QStringList wrapper(const QTemporaryDir& dumps, const char* name) {
    return {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + dumps.filePath(name) + ".%p"};
}

// Zeroes the counts, waits, dumps.
double instructionsPerSecond(const QTemporaryDir& dumps, const char* name, qint64 pid) {
    std::this_thread::sleep_for(kSettle);
    control(pid, "-z");
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kWindow);
    control(pid, "-d");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return dumpedInstructions(dumps, name, pid) / seconds;
}

}  // namespace callgrind
