// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to the first Alpaca answer: from the moment the program is
// started until a GET position, sent as soon as the program names its
// port, is answered. The program runs headless on its simulated controller
// with a quiet start (no start-up boxes), against floor-http (a bare
// QHttpServer beside a 10 ms timer, on the program's event loop), in
// alternating windows of 10 starts each, 3 of each by default
// (DRAVO_BENCH_ROUNDS): p50, p99 and max of each, in microseconds, and the
// median and spread of the rounds' p50 and p99 ratios.

#include "bench/BenchMain.h"
#include "bench/ChildProgram.h"
#include "bench/DriverProgram.h"
#include "bench/KeepAliveClient.h"
#include "bench/Rounds.h"
#include "support/TestHome.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr int kStartsPerWindow = 10;
constexpr int kStartMs = 30'000;  // a start that takes longer has failed
constexpr int kStopMs = 10'000;   // a clean end stores the position and ends the simulator

const QByteArray kPositionGet = "/api/v1/focuser/0/position?ClientID=1&ClientTransactionID=1";

// How a program is started and says where it serves. Every start of a
// program has the same home of its own, as a person's starts do: only the
// first finds no settings.
struct Launch {
    QProcessEnvironment environment;
    QStringList command;
    QProcess::ProcessChannel says;  // the channel that names its port
    QRegularExpression serving;     // the port its first capture
};

// Microseconds from the start to the first answer.
double firstAnswerUs(const Launch& launch) {
    QProcess process;
    process.setProcessEnvironment(launch.environment);
    if (launch.says == QProcess::StandardError)
        process.setStandardOutputFile(QProcess::nullDevice());
    else
        process.setStandardErrorFile(QProcess::nullDevice());
    process.setReadChannel(launch.says);
    QElapsedTimer clock;
    clock.start();
    process.start(launch.command.first(), launch.command.mid(1));
    QByteArray said;
    QRegularExpressionMatch match;
    while (!(match = launch.serving.match(QString::fromLocal8Bit(said))).hasMatch()) {
        if (!process.waitForReadyRead(kStartMs))
            throw std::runtime_error(launch.command.first().toStdString() + " did not name its port");
        said += process.readAll();
    }
    KeepAliveClient client(quint16(match.captured(1).toUInt()));
    if (client.get(kPositionGet).status != 200) throw std::runtime_error("the first GET did not answer 200");
    const double us = double(clock.nsecsElapsed()) / 1000;
    process.terminate();
    if (!process.waitForFinished(kStopMs)) process.kill();
    process.waitForFinished(kStopMs);
    return us;
}

std::vector<double> starts(const Launch& launch) {
    std::vector<double> us;
    for (int i = 0; i < kStartsPerWindow; ++i) us.push_back(firstAnswerUs(launch));
    return us;
}

void firstAnswer(benchmark::State& state) {
    const QTemporaryDir dir, driverHome, floorHome;
    const Launch program{environmentWithHome(driverHome.path()), driverCommand(dir, {.arguments = {"--quiet-start"}}),
                         QProcess::StandardError, alpacaServingLine()};
    const Launch floor{environmentWithHome(floorHome.path()),
                       {benchProgram("floor-http")},
                       QProcess::StandardOutput,
                       QRegularExpression("^(\\d+)\\n")};
    compareInRounds(state, roundCount(kRounds),
                    {{"driver", [&](int) { return starts(program); }}, {"floor", [&](int) { return starts(floor); }}});
}

}  // namespace

std::unique_ptr<SharedByCases> registerBenchmarks() {
    registerOnce("Startup/FirstAnswer", firstAnswer);
    return nullptr;
}
