// INDI against Alpaca on the same process: indi_varno_dravo started as
// indiserver starts it (INDI on its standard input and output, the Alpaca
// server beside it), on its simulated controller. Measured: the round trip
// of a property read (getProperties of ABS_FOCUS_POSITION to its
// definition) and of Alpaca's GET position on one keep-alive connection,
// idle and during a move.

#include "bench/KeepAliveClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kSamples = 2000;
constexpr int kTimeoutMs = 30'000;
// Far enough that the move outlasts the measurement, steps.
constexpr int kLongMoveTarget = 30'000;

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(fraction * double(samples.size())))];
}

void require(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

// The driver as indiserver sees it: requests written to its standard
// input, answers read from its standard output.
class IndiDriver {
public:
    explicit IndiDriver(const QString& home) {
        const QString settings = home + "/settings.ini";
        QFile file(settings);
        require(file.open(QIODevice::WriteOnly), "cannot write the settings file");
        file.write("RegVer=6.0.0\nAbsolute=True\nPosition=0\n");
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home);
        env.insert("VARNO_DRAVO_OPTIONS", "--simulate --headless --alpaca-port 0 --settings '" + settings + "'");
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationDirPath() + "/../app/indi_varno_dravo");
        require(process_.waitForStarted(kTimeoutMs), "indi_varno_dravo did not start");
    }
    ~IndiDriver() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(kTimeoutMs)) process_.kill();
        process_.waitForFinished(kTimeoutMs);
    }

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
    int alpacaPort() {
        static const QRegularExpression serving("Alpaca server on http://127\\.0\\.0\\.1:(\\d+)/");
        QRegularExpressionMatch match;
        while (!(match = serving.match(errors_)).hasMatch()) {
            process_.setReadChannel(QProcess::StandardError);
            require(process_.waitForReadyRead(kTimeoutMs), "no Alpaca server");
            errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
            process_.setReadChannel(QProcess::StandardOutput);
        }
        return match.captured(1).toInt();
    }

private:
    QProcess process_;
    QByteArray output_;
    QString errors_;
};

std::vector<double> timed(const std::function<void()>& call) {
    std::vector<double> us;
    QElapsedTimer clock;
    for (int i = 0; i < kSamples; ++i) {
        clock.start();
        call();
        us.push_back(double(clock.nsecsElapsed()) / 1000);
    }
    return us;
}

void report(const char* what, const std::vector<double>& us) {
    std::printf("%-40s p50 %8.1f us   p99 %8.1f us\n", what, percentile(us, 0.5), percentile(us, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir home;
        IndiDriver indi(home.path());
        const int port = indi.alpacaPort();
        indi.send("<getProperties version='1.7'/>\n");
        indi.waitFor("name=\"MAX_INCREMENT\"");
        indi.send("<newSwitchVector device='VARNO DRAVO' name='CONNECTION'>"
                  "<oneSwitch name='CONNECT'>On</oneSwitch></newSwitchVector>\n");
        indi.waitFor("name=\"CONNECTION\" state=\"Ok\"");
        KeepAliveClient alpaca{quint16(port)};
        const QByteArray focuser = "/api/v1/focuser/0/";
        const HttpResponse linked = alpaca.put(focuser + "connected", "Connected=True&ClientID=9");
        require(linked.body.contains("\"ErrorNumber\":0"), "the Alpaca client did not link");

        const auto indiRead = [&] {
            indi.send("<getProperties version='1.7' device='VARNO DRAVO' name='ABS_FOCUS_POSITION'/>\n");
            indi.waitFor("</defNumberVector>");
        };
        const auto alpacaRead = [&] { alpaca.get(focuser + "position?ClientID=9"); };
        report("INDI property read, idle", timed(indiRead));
        report("Alpaca GET position, idle", timed(alpacaRead));

        indi.send("<newNumberVector device='VARNO DRAVO' name='ABS_FOCUS_POSITION'><oneNumber "
                  "name='FOCUS_ABSOLUTE_POSITION'>" +
                  QByteArray::number(kLongMoveTarget) + "</oneNumber></newNumberVector>\n");
        indi.waitFor("name=\"ABS_FOCUS_POSITION\" state=\"Busy\"");
        report("INDI property read, during a move", timed(indiRead));
        report("Alpaca GET position, during a move", timed(alpacaRead));
        require(alpaca.get(focuser + "ismoving?ClientID=9").value() == true, "the move ended too soon");
        indi.send("<newSwitchVector device='VARNO DRAVO' name='FOCUS_ABORT_MOTION'>"
                  "<oneSwitch name='ABORT'>On</oneSwitch></newSwitchVector>\n");
        indi.waitFor("name=\"FOCUS_ABORT_MOTION\" state=\"Ok\"");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "indi_latency_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
