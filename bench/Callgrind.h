// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

// Instruction counts of a program run under valgrind's callgrind, which
// repeat from run to run where CPU times on shared machines do not.
namespace callgrind {

// Empty when valgrind or callgrind_control is missing.
QString controlProgram();
// Throws std::runtime_error, naming the package, when valgrind is missing.
void require();
// The command line that runs a program under callgrind, its dumps in dumps.
QStringList wrapper(const QTemporaryDir& dumps, const std::string& name);
// Counts a window of a running process after it settled: instructions per second.
double instructionsPerSecond(const QTemporaryDir& dumps, const std::string& name, qint64 pid);

// One program of a comparison: run starts it under wrapper(dumps, name),
// makes it ready and returns its instructionsPerSecond.
struct Counted {
    std::string name;
    std::function<double(const QTemporaryDir& dumps, const std::string& name)> run;
    // A program counted beside the first without being its floor (another
    // driver, which may run nothing at all while idle): no ratio over it.
    bool floor = true;
};

// Runs the rounds, each program in turn, and reports in the state's
// counters the median instructions per second of each
// (<name>_instr_per_s) and, for each floor after the first, the median
// and spread of the rounds' ratios of the first over it
// (over_<name>_median, over_<name>_min, over_<name>_max). Returns the
// median ratios, one for each floor after the first. The time of the
// rounds is the iteration's manual time.
std::vector<double> compareInRounds(benchmark::State& state, int rounds, const std::vector<Counted>& programs);

}  // namespace callgrind
