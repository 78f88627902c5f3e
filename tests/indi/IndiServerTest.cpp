// indi_varno_dravo under the real indiserver, driven by indi_getprop and
// indi_setprop, with an Alpaca client on the same process. indiserver
// listens on every address, so this runs in a network namespace of its
// own (see CMakeLists.txt), where it meets nothing of the computer's.

#include "e2e/RealTime.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A port of the test's own, not INDI's standard 7624.
constexpr int kIndiPort = 7630;
constexpr int kToolTimeoutMs = 10'000;
constexpr int kConnectTimeoutMs = 30'000;
constexpr int kMoveTimeoutMs = 60'000;
const QString kDevice = QStringLiteral("VARNO DRAVO");

class IndiServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DRAVO_IN_NETNS")) GTEST_SKIP() << "runs in its own network namespace";
        ASSERT_FALSE(QStandardPaths::findExecutable("indiserver").isEmpty()) << "indi-bin is not installed";
        ASSERT_TRUE(home_.isValid());
        const QString settings = home_.filePath("settings.ini");
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RegVer=6.0.0\nAbsolute=True\nPosition=0\n");
        file.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", binDir() + "/app:" + env.value("PATH"));
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.path());
        env.insert("VARNO_DRAVO_OPTIONS", "--simulate --sim-speed 20 --headless --settings '" + settings + "'");
        server_.setProcessEnvironment(env);
        server_.start("indiserver", {"-v", "-p", QString::number(kIndiPort), "indi_varno_dravo"});
        ASSERT_TRUE(server_.waitForStarted(kToolTimeoutMs));
    }

    // indiserver goes by its process id; the driver, whose input it held,
    // must end by itself. Should it not, it goes by its id too.
    void TearDown() override {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(kToolTimeoutMs)) server_.kill();
        server_.waitForFinished(kToolTimeoutMs);
        if (const qint64 pid = driverPid(); pid > 0 && !driverEnded()) ::kill(pid_t(pid), SIGKILL);
    }

    QString run(const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.start(tool, QStringList{"-p", QString::number(kIndiPort), "-t", "2"} + arguments);
        if (!process.waitForFinished(kToolTimeoutMs)) {
            process.kill();
            process.waitForFinished(kToolTimeoutMs);
        }
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }
    QString getprop(const QString& element) { return run("indi_getprop", {kDevice + "." + element}); }
    void setprop(const QString& element) { run("indi_setprop", {kDevice + "." + element}); }
    bool eventually(const std::function<bool()>& condition, int timeoutMs) {
        return waitFor(
            [&] {
                if (condition()) return true;
                QThread::msleep(200);
                return false;
            },
            timeoutMs);
    }
    bool reads(const QString& element, const QString& value, int timeoutMs) {
        return eventually([&] { return getprop(element).contains(kDevice + "." + element + "=" + value); }, timeoutMs);
    }

    // What indiserver said of the driver's process id.
    qint64 driverPid() {
        serverLog_ += QString::fromLocal8Bit(server_.readAllStandardError());
        static const QRegularExpression pid("indi_varno_dravo: pid=(\\d+)");
        const QRegularExpressionMatch match = pid.match(serverLog_);
        return match.hasMatch() ? match.captured(1).toLongLong() : 0;
    }
    // Its Alpaca server no longer answers.
    bool driverEnded() {
        return eventually(
            [] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, 11111);
                return !probe.waitForConnected(500);
            },
            kToolTimeoutMs);
    }

    // The Alpaca client's answer to a request on a member of focuser 0:
    // its Value, empty when it has none.
    static QString alpaca(const QString& member, const QByteArray& form = {}) {
        QTcpSocket http;
        http.connectToHost(QHostAddress::LocalHost, 11111);
        if (!http.waitForConnected(kToolTimeoutMs)) return {};
        const QByteArray client = "ClientID=7&ClientTransactionID=1";
        const QByteArray path = "/api/v1/focuser/0/" + member.toLatin1();
        if (form.isEmpty()) {
            http.write("GET " + path + "?" + client + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        } else {
            const QByteArray body = form + "&" + client;
            http.write("PUT " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
        QByteArray reply;
        while (http.waitForReadyRead(kToolTimeoutMs)) reply += http.readAll();
        static const QRegularExpression value("\"Value\":([^,}]*)");
        const QRegularExpressionMatch match = value.match(QString::fromUtf8(reply));
        return match.hasMatch() ? match.captured(1) : QString();
    }

    QTemporaryDir home_;
    QProcess server_;
    QString serverLog_;
};

}  // namespace

TEST_F(IndiServerTest, ListsConnectsMovesAbortsReadsTemperatureBesideAnAlpacaClientAndEndsWithIndiserver) {
    ASSERT_TRUE(reads("CONNECTION.DISCONNECT", "On", kConnectTimeoutMs)) << serverLog_.toStdString();
    const QString unconnected = getprop("*.*");
    EXPECT_TRUE(unconnected.contains(kDevice + ".DRIVER_INFO.DRIVER_INTERFACE=8")) << unconnected.toStdString();
    EXPECT_FALSE(unconnected.contains(kDevice + ".FOCUS_MAX.")) << "defined before CONNECT";

    setprop("CONNECTION.CONNECT=On");
    ASSERT_TRUE(reads("CONNECTION.CONNECT", "On", kConnectTimeoutMs));
    const QString all = getprop("*.*");
    for (const char* element : {"ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION=", "REL_FOCUS_POSITION.FOCUS_RELATIVE_POSITION=",
                                "FOCUS_MOTION.FOCUS_INWARD=", "FOCUS_MAX.FOCUS_MAX_VALUE=36000",
                                "FOCUS_ABORT_MOTION.ABORT=Off"})
        EXPECT_TRUE(all.contains(kDevice + "." + element)) << element << "\n" << all.toStdString();
    EXPECT_TRUE(reads("FOCUS_TEMPERATURE.TEMPERATURE", "20", kToolTimeoutMs));

    setprop("ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION=1500");
    EXPECT_TRUE(reads("ABS_FOCUS_POSITION._STATE", "Busy", kToolTimeoutMs));
    ASSERT_TRUE(reads("ABS_FOCUS_POSITION._STATE", "Ok", kMoveTimeoutMs));
    EXPECT_TRUE(reads("ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION", "1500", kToolTimeoutMs));
    alpaca("connected", "Connected=True");
    EXPECT_EQ(alpaca("connected"), "true");
    EXPECT_EQ(alpaca("position"), "1500");

    setprop("ABS_FOCUS_POSITION.FOCUS_ABSOLUTE_POSITION=30000");
    ASSERT_TRUE(reads("ABS_FOCUS_POSITION._STATE", "Busy", kToolTimeoutMs));
    EXPECT_EQ(alpaca("ismoving"), "true");
    ASSERT_TRUE(eventually([] { return alpaca("position").toInt() > 2000; }, kMoveTimeoutMs));
    setprop("FOCUS_ABORT_MOTION.ABORT=On");
    ASSERT_TRUE(reads("ABS_FOCUS_POSITION._STATE", "Idle", kMoveTimeoutMs));
    const int stopped = alpaca("position").toInt();
    EXPECT_GT(stopped, 2000);
    EXPECT_LT(stopped, 30000);

    const qint64 pid = driverPid();
    ASSERT_GT(pid, 0) << serverLog_.toStdString();
    server_.terminate();
    ASSERT_TRUE(server_.waitForFinished(kToolTimeoutMs));
    EXPECT_TRUE(driverEnded()) << "the driver outlived indiserver";
}
