// INDI against Alpaca on the same process: indi_varno_dravo started as
// indiserver starts it (INDI on its standard input and output, the Alpaca
// server beside it), on its simulated controller, linked over INDI and as
// an Alpaca client. Measured: the round trip of a property read
// (getProperties of ABS_FOCUS_POSITION to its definition, A) and of
// Alpaca's GET position on one keep-alive connection (B), in alternating
// windows A B A B ... of 10 s, so that every window holds the poll loop's
// once-a-second controller readings. The cases: idle, read back to back and
// at random moments (pauses of 0 to 200 ms, the same ones for both, in
// windows of 20 s), so that some reads fall inside a controller reading;
// during a long move, alone and with eight Alpaca clients polling IsMoving
// and Position at 10 Hz; on a controller that answers 1.5 s late (a read
// every 100 ms). Each case reports p50, p99 and max of both over all their
// windows, and the median and spread of the rounds' INDI-over-Alpaca p50
// and p99 ratios. DRAVO_BENCH_ROUNDS sets the rounds (3 by default).

#include "bench/KeepAliveClient.h"
#include "bench/Pacing.h"
#include "bench/Pollers.h"
#include "bench/Rounds.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr auto kWindow = std::chrono::seconds(10);  // ten of the poll loop's controller readings
// Reads at random moments come only about ten a second: the longer window
// gives their p99 a few hundred samples.
constexpr auto kRandomWindow = std::chrono::seconds(20);
constexpr auto kRandomGapMax = std::chrono::milliseconds(200);
constexpr unsigned kSeed = 1;  // of the random pauses
// Longest wait for an answer; a link on the late controller takes about half a minute.
constexpr int kTimeoutMs = 90'000;
// Far enough that the move outlasts the measurement, steps.
constexpr int kLongMoveTarget = 30'000;
constexpr int kLateReplyMs = 1500;  // the slow controller's delay on every reply
constexpr auto kLateInterval = std::chrono::milliseconds(100);  // reads spread over its readings

const QByteArray kFocuser = "/api/v1/focuser/0/";
const QByteArray kPositionGet = kFocuser + "position?ClientID=1";

void require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

// The driver as indiserver sees it: requests written to its standard
// input, answers read from its standard output.
class IndiDriver {
public:
    IndiDriver(const QString& home, const QString& options) {
        const QString settings = home + "/settings.ini";
        QFile file(settings);
        require(file.open(QIODevice::WriteOnly), "cannot write the settings file");
        // ABS_FOCUS_POSITION exists only while the focuser is absolute.
        file.write("RegVer=6.0.0\nAbsolute=True\nPosition=0\n");
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home);
        env.insert("VARNO_DRAVO_OPTIONS",
                   "--simulate --headless --alpaca-port 0 --settings '" + settings + "' " + options);
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationDirPath() + "/../app/indi_varno_dravo");
        require(process_.waitForStarted(kTimeoutMs), "indi_varno_dravo did not start");
    }
    ~IndiDriver() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kTimeoutMs)) process_.kill();
        process_.waitForFinished(kTimeoutMs);
    }
    IndiDriver(const IndiDriver&) = delete;
    IndiDriver& operator=(const IndiDriver&) = delete;

    void send(const QByteArray& xml) { process_.write(xml); }
    // Reads until the output holds text; what came before it and it are taken.
    void waitFor(const QByteArray& text) {
        qsizetype at;
        while ((at = output_.indexOf(text)) < 0) {
            require(process_.waitForReadyRead(kTimeoutMs), "indi_varno_dravo did not answer");
            output_ += process_.readAllStandardOutput();
        }
        output_.remove(0, at + text.size());
    }
    // The Alpaca port it says it serves on standard error.
    quint16 alpacaPort() {
        static const QRegularExpression serving("Alpaca server on http://127\\.0\\.0\\.1:(\\d+)/");
        QRegularExpressionMatch match;
        while (!(match = serving.match(errors_)).hasMatch()) {
            process_.setReadChannel(QProcess::StandardError);
            require(process_.waitForReadyRead(kTimeoutMs), "no Alpaca server");
            errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
            process_.setReadChannel(QProcess::StandardOutput);
        }
        return quint16(match.captured(1).toUInt());
    }

private:
    QProcess process_;
    QByteArray output_;
    QString errors_;
};

// One indi_varno_dravo, linked over INDI and by Alpaca client 1.
class LinkedIndi {
public:
    explicit LinkedIndi(const QString& options = {}) : indi_(home_.path(), options) {
        port_ = indi_.alpacaPort();
        indi_.send("<getProperties version='1.7'/>\n");
        indi_.waitFor("name=\"CONNECTION\"");
        indi_.send("<newSwitchVector device='VARNO DRAVO' name='CONNECTION'>"
                   "<oneSwitch name='CONNECT'>On</oneSwitch></newSwitchVector>\n");
        indi_.waitFor("name=\"CONNECTION\" state=\"Ok\"");
        // The focuser's properties are defined once it is connected.
        indi_.waitFor("name=\"MAX_INCREMENT\"");
        alpaca_ = std::make_unique<KeepAliveClient>(port_);
        const HttpResponse linked = alpaca_->put(kFocuser + "connected", "Connected=True&ClientID=1");
        require(linked.body.contains("\"ErrorNumber\":0"), "the Alpaca client did not link");
    }

    quint16 port() const { return port_; }

    void indiRead() {
        indi_.send("<getProperties version='1.7' device='VARNO DRAVO' name='ABS_FOCUS_POSITION'/>\n");
        indi_.waitFor("</defNumberVector>");
    }
    void alpacaRead() { require(alpaca_->get(kPositionGet).status == 200, "position GET did not answer 200"); }

    // Returns once INDI reports the move under way.
    void startLongMove() {
        indi_.send("<newNumberVector device='VARNO DRAVO' name='ABS_FOCUS_POSITION'><oneNumber "
                   "name='FOCUS_ABSOLUTE_POSITION'>" +
                   QByteArray::number(kLongMoveTarget) + "</oneNumber></newNumberVector>\n");
        indi_.waitFor("name=\"ABS_FOCUS_POSITION\" state=\"Busy\"");
    }
    // A move that ended before the measurement did has measured the wrong thing.
    void abortMove() {
        require(alpaca_->get(kFocuser + "ismoving?ClientID=1").value() == true, "the move ended too soon");
        indi_.send("<newSwitchVector device='VARNO DRAVO' name='FOCUS_ABORT_MOTION'>"
                   "<oneSwitch name='ABORT'>On</oneSwitch></newSwitchVector>\n");
        indi_.waitFor("name=\"FOCUS_ABORT_MOTION\" state=\"Ok\"");
    }

private:
    QTemporaryDir home_;
    IndiDriver indi_;
    quint16 port_ = 0;
    std::unique_ptr<KeepAliveClient> alpaca_;
};

// How one case reads.
struct Load {
    Pace pace{};
    bool pollers = false;
    std::chrono::milliseconds window = kWindow;
};

void compare(benchmark::State& state, LinkedIndi& driver, const Load& load) {
    // One process serves both sides: its pollers poll through both windows.
    const std::unique_ptr<Pollers> pollers = load.pollers ? std::make_unique<Pollers>(driver.port()) : nullptr;
    compareInRounds(
        state, roundCount(kRounds), "indi",
        [&](int round) {
            return timedWindow(load.window, load.pace, kSeed + unsigned(round), [&driver] { driver.indiRead(); });
        },
        "alpaca",
        [&](int round) {
            return timedWindow(load.window, load.pace, kSeed + unsigned(round), [&driver] { driver.alpacaRead(); });
        });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        // Started by the first case that needs it: a filter that picks the
        // late controller alone starts only the slow one.
        std::unique_ptr<LinkedIndi> linked;
        const auto driver = [&linked]() -> LinkedIndi& {
            if (!linked) linked = std::make_unique<LinkedIndi>();
            return *linked;
        };
        registerOnce("IndiRead/Idle", [&](benchmark::State& state) { compare(state, driver(), {}); });
        registerOnce("IndiRead/IdleRandomReads", [&](benchmark::State& state) {
            compare(state, driver(), {.pace = {.randomGapMax = kRandomGapMax}, .window = kRandomWindow});
        });
        registerOnce("IndiRead/Moving", [&](benchmark::State& state) {
            driver().startLongMove();
            compare(state, driver(), {});
            driver().abortMove();
        });
        registerOnce("IndiRead/MovingWith8Pollers", [&](benchmark::State& state) {
            driver().startLongMove();
            compare(state, driver(), {.pollers = true});
            driver().abortMove();
        });
        registerOnce("IndiRead/LateController", [&](benchmark::State& state) {
            LinkedIndi slow("--sim-late " + QString::number(kLateReplyMs));
            compare(state, slow, {.pace = {.interval = kLateInterval}});
        });
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "indi_latency_bench: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
