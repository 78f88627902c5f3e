#pragma once

#include <QStringList>
#include <QTemporaryDir>

// Instruction counts of a program run under valgrind's callgrind, which
// repeat from run to run where CPU times on shared machines do not.
namespace callgrind {

// Empty when valgrind or callgrind_control is missing.
QString controlProgram();
// The command line that runs a program under callgrind, its dumps in dumps.
QStringList wrapper(const QTemporaryDir& dumps, const char* name);
// Counts a window of a running process after it settled: instructions per second.
double instructionsPerSecond(const QTemporaryDir& dumps, const char* name, qint64 pid);

}  // namespace callgrind
