// SPDX-License-Identifier: GPL-3.0-or-later
// The program's Alpaca server over real HTTP on the loopback network, with
// the program running headless against the simulator program.

#include "e2e/RealTime.h"
#include "support/PlainClient.h"
#include "support/QtPrinters.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kStartMs = 20000;    // start-up with all its message boxes, real time
constexpr int kRequestMs = 20000;  // a link alone waits about 5 s for the controller
constexpr int kPollMs = 100;       // how often a client asks while a move runs
constexpr int kMoveMs = 60000;     // 2500 steps at --sim-speed 20 take about 7 s
constexpr int kHaltMs = 2000;      // a halted motor stops within this
constexpr int kNotConnected = 0x407;
const QString kFocuser = QStringLiteral("/api/v1/focuser/0/");

struct HttpAnswer {
    int status = 0;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonValue value() const { return json()["Value"]; }
    int errorNumber() const { return json()["ErrorNumber"].toInt(-1); }
};

void pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// varno-dravo --headless --simulate on a fresh absolute settings file, and
// an HTTP client of its Alpaca server.
class AlpacaProgram : public ::testing::Test {
protected:
    ~AlpacaProgram() override {
        if (driver.state() == QProcess::NotRunning) return;
        driver.kill();
        driver.waitForFinished(kStartMs);
    }

    void TearDown() override {
        if (driver.state() == QProcess::NotRunning) return;
        driver.terminate();
        const bool finished = driver.waitForFinished(kStartMs);
        stderrText += QString::fromLocal8Bit(driver.readAllStandardError());
        ASSERT_TRUE(finished) << stderrText.toStdString();
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(driver.exitCode(), 0) << stderrText.toStdString();
    }

    void start(const QStringList& simulatorOptions, const QByteArray& settings = "RegVer=6.0.0\nAbsolute=True\n") {
        {
            QFile file(dir.filePath("settings.ini"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(settings);
        }
        port = startHeadlessDriver(driver, dir.filePath("settings.ini"), simulatorOptions, stderrText, kStartMs);
        ASSERT_NE(port, 0) << stderrText.toStdString();
    }

    HttpAnswer send(const QString& verb, const QString& path, const QByteArray& form = {}) {
        QNetworkRequest request(QUrl("http://127.0.0.1:" + QString::number(port) + path));
        if (verb == "PUT") request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = verb == "PUT" ? network.put(request, form) : network.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kRequestMs, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec();
        EXPECT_TRUE(reply->isFinished()) << verb.toStdString() << " " << path.toStdString();
        HttpAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }

    HttpAnswer get(const QString& member, int clientId = 7) {
        return send("GET", kFocuser + member + "?ClientID=" + QString::number(clientId));
    }
    HttpAnswer put(const QString& member, const QByteArray& form = {}, int clientId = 7) {
        return send("PUT", kFocuser + member,
                    form + (form.isEmpty() ? "" : "&") + "ClientID=" + QByteArray::number(clientId));
    }

    void link() {
        ASSERT_EQ(put("connected", "Connected=True").errorNumber(), 0);
        ASSERT_EQ(get("connected").value(), true);
    }

    QTemporaryDir dir;
    QProcess driver;
    QString stderrText;
    int port = 0;
    QNetworkAccessManager network;
};

TEST_F(AlpacaProgram, MoveReportsMovingUntilItsEndPositionIsRead) {
    ASSERT_NO_FATAL_FAILURE(start({"--sim-speed", "20"}));
    ASSERT_NO_FATAL_FAILURE(link());
    ASSERT_EQ(put("move", "Position=2500").errorNumber(), 0);
    ASSERT_EQ(get("ismoving").value(), true) << "a queued move already counts as moving";
    QElapsedTimer clock;
    clock.start();
    qint64 position = -1;
    bool moving = true;
    while (moving) {
        ASSERT_LT(clock.elapsed(), kMoveMs) << "still moving at " << position;
        pause(kPollMs);
        moving = get("ismoving").value().toBool();
        position = get("position").value().toInteger(-1);
        if (position != 2500) {
            EXPECT_TRUE(moving) << "stopped early at " << position;
        }
    }
    EXPECT_EQ(position, 2500);
}

// An imaging program moves, halts, disconnects and connects again while a
// guider stays linked throughout.
TEST_F(AlpacaProgram, TwoClientsShareTheLink) {
    constexpr int kImager = 1;
    constexpr int kGuider = 2;
    ASSERT_NO_FATAL_FAILURE(start({"--sim-speed", "20"}));
    for (const int client : {kGuider, kImager})
        ASSERT_EQ(put("connected", "Connected=True", client).errorNumber(), 0) << client;
    ASSERT_EQ(put("move", "Position=20000", kImager).errorNumber(), 0);
    ASSERT_TRUE(waitFor([&] { return get("position", kGuider).value().toInteger() > 0; }, kRequestMs));
    ASSERT_EQ(put("halt", {}, kImager).errorNumber(), 0);
    ASSERT_TRUE(waitFor([&] { return get("ismoving", kGuider).value() == false; }, kHaltMs));
    EXPECT_LT(get("position", kImager).value().toInteger(), 20000);

    ASSERT_EQ(put("disconnect", {}, kImager).errorNumber(), 0);
    EXPECT_EQ(get("connected", kImager).value(), false);
    EXPECT_EQ(get("connected", kGuider).value(), true);
    EXPECT_EQ(get("ismoving", kGuider).errorNumber(), 0);
    ASSERT_EQ(put("connect", {}, kImager).errorNumber(), 0);
    ASSERT_TRUE(waitFor([&] { return get("connected", kImager).value() == true; }, kRequestMs));
    EXPECT_EQ(get("connecting", kImager).value(), false);
    EXPECT_EQ(get("connected", kGuider).value(), true);
}

// With every reply 1.5 s late, the poll loop waits for the controller
// about half of the time; reads are answered meanwhile, and a request that
// needs the controller waits no longer than the exchange under way.
TEST_F(AlpacaProgram, ClientsAreAnsweredWhileTheControllerIsSlow) {
    constexpr int kSlowReadMs = 1000;  // well under one late reply, with room for a loaded machine
    constexpr int kWatchMs = 4000;
    constexpr int kExchangeMs = 3000;  // a late reply, its settle and a margin
    ASSERT_NO_FATAL_FAILURE(start({"--sim-late", "1500", "--sim-model", "plain"}));
    ASSERT_NO_FATAL_FAILURE(link());
    QElapsedTimer watch;
    watch.start();
    qint64 slowest = 0;
    while (watch.elapsed() < kWatchMs) {
        QElapsedTimer clock;
        clock.start();
        ASSERT_EQ(get("position").errorNumber(), 0);
        slowest = std::max(slowest, clock.elapsed());
        pause(kPollMs / 2);
    }
    EXPECT_LT(slowest, kSlowReadMs);
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(put("halt").errorNumber(), 0);
    EXPECT_LT(clock.elapsed(), kExchangeMs) << "waited longer than an exchange";
}

// As a real controller keeps its counter, the simulated one starts where
// the last run left the focuser.
TEST_F(AlpacaProgram, SimulatorStartsAtTheStoredPosition) {
    ASSERT_NO_FATAL_FAILURE(start({"--sim-speed", "20"}, "RegVer=6.0.0\nAbsolute=True\nPosition=1234\n"));
    ASSERT_NO_FATAL_FAILURE(link());
    EXPECT_EQ(get("position").value().toInteger(-1), 1234);
}

// The status page names the device really in use, not the stored mapping.
TEST_F(AlpacaProgram, StatusPageShowsTheSimulatorsTerminal) {
    ASSERT_NO_FATAL_FAILURE(start({}, "RegVer=6.0.0\nAbsolute=True\nCOM PortF=2\n[Ports]\nCOM2=/dev/ttyUSB7\n"));
    const QRegularExpressionMatch terminal = QRegularExpression("simulated controller on (\\S+)").match(stderrText);
    ASSERT_TRUE(terminal.hasMatch()) << stderrText.toStdString();
    const QString page = QString::fromUtf8(send("GET", "/setup").body);
    EXPECT_TRUE(page.contains("COM2 = " + terminal.captured(1))) << page.toStdString();
    EXPECT_FALSE(page.contains("ttyUSB7"));
}

// A Connect to an adapter that is not plugged in: the client is told the
// device, the system's reason and what to do, as standard error is.
TEST_F(AlpacaProgram, FailedConnectTellsTheClientWhy) {
    {
        QFile file(dir.filePath("settings.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RegVer=6.0.0\nAbsolute=True\nCOM PortF=2\n[Ports]\nCOM2=" + dir.filePath("no-adapter").toUtf8() +
                   "\n");
    }
    startDriver(driver,
                {"--headless", "--quiet-start", "--settings", dir.filePath("settings.ini"), "--alpaca-port", "0"});
    const QRegularExpressionMatch serving = waitForError(
        driver, QRegularExpression("Alpaca server on http://127\\.0\\.0\\.1:(\\d+)/"), stderrText, kStartMs);
    ASSERT_TRUE(serving.hasMatch()) << stderrText.toStdString();
    port = serving.captured(1).toInt();
    ASSERT_EQ(put("connect").errorNumber(), 0);
    ASSERT_TRUE(waitFor([&] { return get("connecting").value() == false; }, kRequestMs));
    const HttpAnswer failed = get("connected");
    EXPECT_EQ(failed.value(), false);
    EXPECT_EQ(failed.errorNumber(), 0x500);
    const QString why = failed.json()["ErrorMessage"].toString();
    for (const QString& part :
         {QString("Could not open VARNO DRAVO serial on Comm Port = 2"), dir.filePath("no-adapter"),
          QString("the device is missing"), QString("map the adapter to this port")})
        EXPECT_TRUE(why.contains(part)) << why.toStdString();
    EXPECT_EQ(get("connected").errorNumber(), 0);
}

// The run's log, found where --help says, holds a link's and a move's
// exchanges when the settings ask for it as --verbose does, every line
// stamped to the millisecond.
TEST_F(AlpacaProgram, VerboseRunLogsItsExchanges) {
    ASSERT_NO_FATAL_FAILURE(start({"--sim-speed", "20"}, "RegVer=6.0.0\nAbsolute=True\n[Log]\nVerbose=True\n"));
    ASSERT_NO_FATAL_FAILURE(link());
    ASSERT_EQ(put("move", "Position=300").errorNumber(), 0);
    ASSERT_TRUE(waitFor([&] { return get("position").value().toInteger() == 300; }, kMoveMs));
    driver.terminate();
    ASSERT_TRUE(driver.waitForFinished(kStartMs));

    QFile log(testHome(driver) + "/state/varno-dravo/varno-dravo-settings.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    static const QRegularExpression stamped("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");
    for (const QString& line : lines) EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
    QStringList texts;
    for (const QString& line : lines) texts << line.mid(24);
    EXPECT_TRUE(texts.first().startsWith("varno-dravo " DRAVO_VERSION " started")) << texts.first().toStdString();
    for (const char* text : {"traffic: Link: False -> True (done)", "serial > \\x06", "serial < S",
                             "traffic: Move: 300", "serial > :F10300#", "serial < +000300"})
        EXPECT_TRUE(texts.contains(text)) << text;
    EXPECT_EQ(texts.last(), "varno-dravo ended");
}

// Under a systemd unit standard error is the journal, which systemd names
// in JOURNAL_STREAM: the log's lines reach it, each once.
TEST_F(AlpacaProgram, StandardErrorThatIsTheJournalGetsTheLogsLines) {
    {
        QFile file(dir.filePath("settings.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RegVer=6.0.0\nAbsolute=True\n");
    }
    startInTestHome(driver, "/bin/sh",
                    {"-c", "JOURNAL_STREAM=$(stat -L -c %d:%i /proc/self/fd/2) exec \"$0\" \"$@\"", driverProgram(),
                     "--headless", "--simulate", "--verbose", "--settings", dir.filePath("settings.ini"),
                     "--alpaca-port", "0", "--sim-speed", "20"});
    const QRegularExpressionMatch serving = waitForError(
        driver, QRegularExpression("Alpaca server on http://127\\.0\\.0\\.1:(\\d+)/"), stderrText, kStartMs);
    ASSERT_TRUE(serving.hasMatch()) << stderrText.toStdString();
    port = serving.captured(1).toInt();
    ASSERT_NO_FATAL_FAILURE(link());
    static const QRegularExpression exchange("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} serial > :CP\\+\\d{6}#\n");
    EXPECT_TRUE(waitForError(driver, exchange, stderrText, kRequestMs).hasMatch()) << stderrText.toStdString();
    EXPECT_EQ(stderrText.count("traffic: Link: False -> True (done)"), 1) << stderrText.toStdString();
    EXPECT_EQ(stderrText.count("Alpaca server on"), 1) << stderrText.toStdString();
    EXPECT_EQ(stderrText.count("message: VARNO DRAVO Done open"), 1) << stderrText.toStdString();
}

TEST_F(AlpacaProgram, HaltStopsALongMoveShortOfItsTarget) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_NO_FATAL_FAILURE(link());
    ASSERT_EQ(put("move", "Position=30000").errorNumber(), 0);
    ASSERT_TRUE(waitFor([&] { return get("position").value().toInteger() > 0; }, kRequestMs));
    ASSERT_EQ(put("halt").errorNumber(), 0);
    QElapsedTimer clock;
    clock.start();
    while (get("ismoving").value().toBool()) {
        ASSERT_LT(clock.elapsed(), kHaltMs) << "still moving after the halt";
        pause(kPollMs);
    }
    const qint64 stopped = get("position").value().toInteger(-1);
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, 10000);
    pause(5 * kPollMs);
    EXPECT_EQ(get("position").value().toInteger(-1), stopped) << "the motor went on after the halt";
}

// The driver closes the port itself on the way out: that is no silent
// controller, and the person closing it must not be told so.
TEST_F(AlpacaProgram, SigtermDuringAMoveEndsWithoutRetryMessages) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_NO_FATAL_FAILURE(link());
    ASSERT_EQ(put("move", "Position=30000").errorNumber(), 0);
    ASSERT_TRUE(waitFor([&] { return get("position").value().toInteger() > 0; }, kRequestMs));
    driver.terminate();
    ASSERT_TRUE(driver.waitForFinished(kStartMs));
    EXPECT_EQ(driver.exitCode(), 0);
    stderrText += QString::fromLocal8Bit(driver.readAllStandardError());
    EXPECT_FALSE(stderrText.contains("did not respond")) << stderrText.toStdString();
}

TEST_F(AlpacaProgram, TemperatureAndTempCompFollowTheProbe) {
    ASSERT_NO_FATAL_FAILURE(start({"--sim-speed", "20"}));
    ASSERT_NO_FATAL_FAILURE(link());
    EXPECT_NEAR(get("temperature").value().toDouble(-100), 20.0, 0.5);
    for (const bool on : {true, false}) {
        ASSERT_EQ(put("tempcomp", on ? "TempComp=True" : "TempComp=False").errorNumber(), 0);
        EXPECT_EQ(get("tempcomp").value(), on);
    }
}

TEST_F(AlpacaProgram, MembersOfAnUnlinkedFocuserSayNotConnected) {
    ASSERT_NO_FATAL_FAILURE(start({"--sim-speed", "20"}));
    struct Case {
        const char* verb;
        const char* member;
        QByteArray form;
    };
    const Case cases[] = {
        {"GET", "position", {}}, {"GET", "ismoving", {}}, {"PUT", "move", "Position=100"}, {"PUT", "halt", {}}};
    for (const Case& c : cases) {
        const HttpAnswer answer = QString(c.verb) == "GET" ? get(c.member) : put(c.member, c.form);
        EXPECT_EQ(answer.status, 200) << c.member;
        EXPECT_EQ(answer.errorNumber(), kNotConnected) << c.member << " " << answer.body.toStdString();
        EXPECT_FALSE(answer.json()["ErrorMessage"].toString().isEmpty()) << c.member;
        EXPECT_FALSE(answer.json().contains("Value")) << c.member;
    }
}

TEST_F(AlpacaProgram, MalformedRequestsGetAPlainReasonAndTransactionsAreCounted) {
    ASSERT_NO_FATAL_FAILURE(start({"--sim-speed", "20"}));
    struct Case {
        const char* verb;
        const char* path;
        QByteArray form;
    };
    const Case cases[] = {
        {"PUT", "/api/v1/focuser/0/move", "position=10"},
        {"PUT", "/api/v1/focuser/0/move", "Position=abc"},
        {"GET", "/api/v1/focuser/0/nosuchmember", {}},
        {"GET", "/api/v1/focuser/1/position", {}},
    };
    for (const Case& c : cases) {
        const HttpAnswer answer = send(c.verb, c.path, c.form);
        EXPECT_EQ(answer.status, 400) << c.path << " " << c.form.toStdString();
        EXPECT_FALSE(answer.body.isEmpty()) << c.path << " " << c.form.toStdString();
    }

    qint64 lastServerId = 0;
    for (const int clientId : {41, 42, 43}) {
        const QJsonObject body =
            send("GET", kFocuser + "name?ClientID=7&ClientTransactionID=" + QString::number(clientId)).json();
        EXPECT_EQ(body["ClientTransactionID"], clientId);
        EXPECT_GT(body["ServerTransactionID"].toInteger(), lastServerId);
        lastServerId = body["ServerTransactionID"].toInteger();
    }
}

// The most memory the process has held, KiB.
qint64 peakMemoryKiB(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

// A connection of its own that has asked for the API versions.
std::unique_ptr<QTcpSocket> askOnNewConnection(int port) {
    auto connection = std::make_unique<QTcpSocket>();
    connection->connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!connection->waitForConnected(kRequestMs)) return nullptr;
    connection->write("GET /management/apiversions HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    return connection;
}

bool answered(QTcpSocket& connection, int timeoutMs) {
    return waitFor([&] { return connection.peek(4096).contains("\"Value\":[1]"); }, timeoutMs);
}

// With its descriptors used up, the driver closes the connection idle
// longest for a newcomer, as at its cap, instead of keeping the newcomer
// waiting until an idle connection times out.
TEST_F(AlpacaProgram, OutOfDescriptorsTheLongestIdleMakesRoomForANewcomer) {
    constexpr int kDescriptors = 64;
    constexpr int kNewcomers = 2 * kDescriptors;  // each one past the limit finds every descriptor taken
    constexpr int kPromptMs = 5000;               // well within the 30 s a connection may stay idle
    driver.setChildProcessModifier([] {
        const rlimit limit{kDescriptors, kDescriptors};
        setrlimit(RLIMIT_NOFILE, &limit);
    });
    ASSERT_NO_FATAL_FAILURE(start({}));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < kNewcomers; ++i) {
        idle.push_back(askOnNewConnection(port));
        ASSERT_TRUE(idle.back()) << i;
        ASSERT_TRUE(answered(*idle.back(), kPromptMs)) << "newcomer " << i << " was kept waiting";
    }
    EXPECT_TRUE(waitFor([&] { return idle.front()->state() == QAbstractSocket::UnconnectedState; }, kPromptMs));
    EXPECT_EQ(idle.back()->state(), QAbstractSocket::ConnectedState);
}

// Idle connections, however many, never shut a newcomer out: the one idle
// longest makes room.
TEST_F(AlpacaProgram, IdleConnectionsMakeRoomForANewcomer) {
    constexpr int kIdle = 300;       // past the cap of 256
    constexpr int kPromptMs = 5000;  // well within the 30 s a connection may stay idle
    ASSERT_NO_FATAL_FAILURE(start({}));
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, quint16(port));
        ASSERT_TRUE(idle.back()->waitForConnected(kRequestMs)) << i;
    }
    const std::unique_ptr<QTcpSocket> newcomer = askOnNewConnection(port);
    ASSERT_TRUE(newcomer);
    EXPECT_TRUE(answered(*newcomer, kPromptMs));
    EXPECT_TRUE(waitFor([&] { return idle.front()->state() == QAbstractSocket::UnconnectedState; }, kPromptMs));
    EXPECT_EQ(idle.back()->state(), QAbstractSocket::ConnectedState);
}

// A body over 64 KiB is refused before the driver reads it, and costs the
// driver no memory to speak of.
TEST_F(AlpacaProgram, OverLongBodyIsRefusedUnread) {
    constexpr qsizetype kBody = 1024 * 1024;
    constexpr qint64 kBodyKiB = kBody / 1024;
    ASSERT_NO_FATAL_FAILURE(start({}));
    const qint64 peakBefore = peakMemoryKiB(driver.processId());
    QTcpSocket connection;
    connection.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(connection.waitForConnected(kRequestMs));
    connection.write(
        "PUT /api/v1/focuser/0/move HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        QByteArray::number(kBody) + "\r\n\r\n" + QByteArray(kBody, 'x'));
    QByteArray answer;
    EXPECT_TRUE(waitFor(
        [&] {
            answer += connection.readAll();
            return connection.state() == QAbstractSocket::UnconnectedState;
        },
        kRequestMs))
        << "the driver closes the connection";
    answer += connection.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413 ")) << answer.left(200).toStdString();
    EXPECT_TRUE(answer.contains("\r\nContent-Type: text/plain")) << answer.left(200).toStdString();
    EXPECT_TRUE(answer.endsWith("\r\n\r\nThe request body is over 64 KiB")) << answer.left(200).toStdString();
    EXPECT_LT(peakMemoryKiB(driver.processId()) - peakBefore, kBodyKiB);
    EXPECT_EQ(get("position").status, 200);
}

// A refusal written before the request was read whole reaches a client
// that sends its whole request before it reads, stopping only at a send
// error: the driver reads on, and drops, what follows the refusal, so the
// connection ends in order, not in a reset that loses the answer.
TEST_F(AlpacaProgram, RefusalsReachAClientThatSendsItsWholeRequestFirst) {
    const QByteArray body(1024 * 1024, 'x');
    const QByteArray headers =
        "Host: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        QByteArray::number(body.size()) + "\r\n";
    struct Case {
        const char* name;
        QByteArray head;
        const char* statusLine;
    };
    const Case cases[] = {
        {"a body over 64 KiB", "POST /setup/v1/focuser/0/setup HTTP/1.1\r\n" + headers, "HTTP/1.1 413 "},
        {"headers over 32 KiB",
         "POST /setup/v1/focuser/0/setup HTTP/1.1\r\nX-Filler: " + QByteArray(40 * 1024, 'y') + "\r\n" + headers,
         "HTTP/1.1 431 "},
        {"a request line over 8 KiB", "POST /setup/" + QByteArray(9 * 1024, 'z') + " HTTP/1.1\r\n" + headers,
         "HTTP/1.1 400 "},
    };
    ASSERT_NO_FATAL_FAILURE(start({}));
    for (const Case& c : cases) {
        PlainClient client(quint16(port), kRequestMs);
        ASSERT_TRUE(client.connected()) << c.name;
        client.sendUntilError(c.head + "\r\n" + body);
        QByteArray answer;
        EXPECT_TRUE(client.readToTheEnd(answer)) << c.name << ": the connection was reset";
        EXPECT_TRUE(answer.startsWith(c.statusLine)) << c.name << ": " << answer.left(200).toStdString();
    }
}

}  // namespace
