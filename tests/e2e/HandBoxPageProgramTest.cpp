// SPDX-License-Identifier: GPL-3.0-or-later
// The hand box page's sockets against the program: real WebSocket pages
// and a real Alpaca client on the loopback network, the program headless
// on the simulator program.

#include "e2e/PageSocket.h"
#include "e2e/RealTime.h"
#include "e2e/SimulatorProgram.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int kStartMs = 30000;    // the program's start-up, slower under the sanitizers
constexpr int kRequestMs = 20000;  // a link alone waits about 5 s for the controller
constexpr int kFollowMs = 3000;    // a change reaching a page, or a page's going reaching the driver
constexpr int kSettleMs = 1000;    // for what might still happen after it
constexpr int kExitMs = 15000;     // from a SIGTERM to the program's end
constexpr int kBeatMs = 150;       // a page's heartbeat while it holds a button
constexpr int kStopMs = 2000;      // a motor let go of or halted coming to rest, with room for a loaded machine
constexpr int kStillMs = 500;      // a motor that has not moved this long is at rest
// A silent page's hold is let go after half a second; the motor stops
// with the next look at the controller.
constexpr int kSilentStopMs = 1000;
// The page server's bounds, as it states them.
constexpr int kPages = 32;
constexpr int kPerAddress = 8;
constexpr int kHandshakeMs = 2000;

bool shows(const QJsonObject& message, const QString& form) {
    if (message["type"] == "form") return message["form"].toObject()["name"] == form;
    if (message["type"] != "forms") return false;
    for (const QJsonValue& shown : message["forms"].toArray())
        if (shown.toObject()["name"] == form) return true;
    return false;
}

void pause(int ms) {
    waitFor([] { return false; }, ms);
}

class HandBoxPageProgram : public ::testing::Test {
protected:
    void SetUp() override {
        const QString device = simulator.start({"--model", "plain"});
        ASSERT_FALSE(device.isEmpty()) << "the simulator did not start";
        {
            QFile file(dir.filePath("settings.ini"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("RegVer=6.0.0\nAbsolute=True\nCOM PortF=2\n\n[Ports]\nCOM2=" + device.toLocal8Bit() + "\n");
        }
        startDriver(driver,
                    {"--headless", "--quiet-start", "--settings", dir.filePath("settings.ini"), "--alpaca-port", "0"});
        static const QRegularExpression serving("hand box page on http://127\\.0\\.0\\.1:(\\d+)/handbox");
        const QRegularExpressionMatch match = waitForError(driver, serving, said, kStartMs);
        ASSERT_TRUE(match.hasMatch()) << "the program serves no hand box page\n" << said.toStdString();
        httpPort = quint16(match.captured(1).toUInt());
        socketPort = pageSocketPort(httpPort, kRequestMs);
        ASSERT_NE(socketPort, 0) << "the page names no socket port";
    }

    // A program that ended of itself must have ended well too.
    void TearDown() override {
        if (driver.state() != QProcess::NotRunning) {
            driver.terminate();
            const bool finished = driver.waitForFinished(kStartMs);
            if (!finished) driver.kill();
            ASSERT_TRUE(finished) << output();
        }
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << output();
        EXPECT_EQ(driver.exitCode(), 0) << output();
        for (const char* mark : {"ERROR: AddressSanitizer", "runtime error:", "LeakSanitizer"})
            EXPECT_FALSE(said.contains(mark)) << said.toStdString();
    }

    // An Alpaca request of client 1; the reply's JSON, empty when none came.
    QJsonObject alpaca(const QByteArray& verb, const QString& member, const QByteArray& form = {}) {
        QUrl url("http://127.0.0.1:" + QString::number(httpPort) + "/api/v1/focuser/0/" + member);
        QNetworkRequest request(verb == "GET" ? QUrl(url.toString() + "?ClientID=1") : url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = verb == "GET" ? network.get(request)
                                             : network.put(request, form + (form.isEmpty() ? "" : "&") + "ClientID=1");
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(kRequestMs, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) loop.exec();
        const QJsonObject json = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return json;
    }

    void link() {
        ASSERT_EQ(alpaca("PUT", "connected", "Connected=True")["ErrorNumber"], 0);
        ASSERT_EQ(alpaca("GET", "connected")["Value"], true);
    }

    std::unique_ptr<PageSocket> openPage() {
        auto page = std::make_unique<PageSocket>();
        EXPECT_TRUE(page->open(socketPort, httpPort))
            << "the page did not open: " << page->socket.errorString().toStdString() << "\n"
            << output();
        return page;
    }

    bool running() { return driver.state() == QProcess::Running; }

    // How long the motor went on moving, on clock: the time of its last step
    // once it has stood still for kStillMs, doing meanwhile what a page
    // does (its beats); -1 when it does not come to rest in kStopMs.
    qint64 msUntilAtRest(
        QElapsedTimer clock, const std::function<void()>& meanwhile = [] {}) {
        qint64 lastStep = clock.elapsed();
        std::optional<qint32> last;
        while (clock.elapsed() < kStopMs + kStillMs) {
            meanwhile();
            const auto status = simulator.status();
            if (!status) return -1;
            if (status->moving || status->position != last) lastStep = clock.elapsed();
            last = status->position;
            if (clock.elapsed() - lastStep >= kStillMs) return lastStep;
            pause(kBeatMs);
        }
        return -1;
    }
    std::string output() { return (said += QString::fromLocal8Bit(driver.readAllStandardError())).toStdString(); }

    QTemporaryDir dir;
    SimulatorProgram simulator;
    QProcess driver;
    QString said;
    quint16 httpPort = 0;
    quint16 socketPort = 0;
    QNetworkAccessManager network;
};

// The setup dialog a page opened runs in a wait of its own for that page's
// person; the page goes while the dialog is drawn, or while it is still
// being filled (the temperature is read first).
TEST_F(HandBoxPageProgram, APageThatOpenedSetupGoesWithAClientLinkedAndTheDriverRunsOn) {
    ASSERT_NO_FATAL_FAILURE(link());
    struct Case {
        const char* how;
        bool drawnFirst;
        std::function<void(QWebSocket&)> goAway;
    };
    const std::vector<Case> cases{
        {"tab closed", true, [](QWebSocket& s) { s.close(); }},
        {"connection cut", true, [](QWebSocket& s) { s.abort(); }},
        {"cut before the dialog was drawn", false, [](QWebSocket& s) { s.abort(); }},
    };
    for (const Case& c : cases) {
        auto page = openPage();
        page->input("click", "cmdSetup");
        if (c.drawnFirst) {
            ASSERT_TRUE(page->waitFor([](const QJsonObject& m) { return shows(m, "frmSetup"); }, kFollowMs))
                << c.how << ": the setup dialog did not open";
        }
        c.goAway(page->socket);
        pause(kFollowMs);
        ASSERT_TRUE(running()) << c.how << ": the driver ended\n" << output();
        EXPECT_EQ(alpaca("GET", "connected")["Value"], true) << c.how;
        auto next = openPage();
        EXPECT_FALSE(next->waitFor([](const QJsonObject& m) { return shows(m, "frmSetup"); }, 0))
            << c.how << ": the dialog was left open";
    }
}

// The page that opened a dialog answers it too: its input is read while
// the dialog waits.
TEST_F(HandBoxPageProgram, ThePageThatOpenedSetupCancelsIt) {
    auto page = openPage();
    page->input("click", "cmdSetup");
    ASSERT_TRUE(page->waitFor([](const QJsonObject& m) { return shows(m, "frmSetup"); }, kFollowMs));
    page->send({{"type", "click"}, {"form", "frmSetup"}, {"control", "cmdCancel"}});
    EXPECT_TRUE(
        page->waitFor([](const QJsonObject& m) { return m["type"] == "gone" && m["form"] == "frmSetup"; }, kFollowMs));
}

// Holds a button from a page for ms, beating as the page's script does.
void holdFor(PageSocket& page, int ms) {
    for (QElapsedTimer held; !held.isValid() || held.elapsed() < ms; pause(kBeatMs)) {
        if (!held.isValid()) held.start();
        page.send({{"type", "beat"}});
    }
}

// The dialog was last closed with OK, and a value typed since is refused:
// the driver's end cancels the dialog rather than take it as OK again.
TEST_F(HandBoxPageProgram, ASigtermWhileAPageHasSetupOpenEndsTheDriverAndAppliesNothing) {
    auto page = openPage();
    const auto openSetup = [&] {
        page->input("click", "cmdSetup");
        return page->waitFor([](const QJsonObject& m) { return shows(m, "frmSetup"); }, kFollowMs);
    };
    ASSERT_TRUE(openSetup());
    page->received.clear();
    page->send({{"type", "click"}, {"form", "frmSetup"}, {"control", "cmdOK"}});
    ASSERT_TRUE(page->waitFor([](const QJsonObject& m) { return shows(m, "frmHandBoxT"); }, kFollowMs))
        << "the hand box did not come back";
    page->received.clear();
    ASSERT_TRUE(openSetup());
    page->send({{"type", "text"}, {"form", "frmSetup"}, {"control", "MaxIncTF"}, {"value", "x"}});
    pause(kBeatMs);
    driver.terminate();
    EXPECT_TRUE(driver.waitForFinished(kExitMs)) << "the driver did not end\n" << output();
    EXPECT_FALSE(QString::fromUtf8(output()).contains("invalid input in Max Increment"))
        << "the dialog was taken as OK";
}

// A held button is let go of page by page and button: whatever another
// page pressed meanwhile, the page that holds it going silent lets go;
// a press of the same button takes it over.
TEST_F(HandBoxPageProgram, AHeldButtonLetsGoWhenItsPageFallsSilentWhateverAnotherPagePressed) {
    ASSERT_NO_FATAL_FAILURE(link());
    struct Case {
        const char* what;
        const char* otherPress;
        bool silentAfter;  // the holding page falls silent (else it beats on)
    };
    const std::vector<Case> cases{
        {"another button pressed and let go on another page", "cmdTraffic", true},
        {"the same button taken over and let go on another page", "ContOut", false},
    };
    for (const Case& c : cases) {
        auto holding = openPage(), other = openPage();
        holding->input("press", "ContOut");
        holdFor(*holding, 1000);
        ASSERT_TRUE(simulator.status().value_or(SimulatorProgram::Status{}).moving) << c.what;
        QElapsedTimer lastBeat;
        lastBeat.start();
        other->input("press", c.otherPress);
        pause(kBeatMs);
        other->input("release", c.otherPress);
        QElapsedTimer letGo;
        letGo.start();
        const qint64 ranOn = msUntilAtRest(c.silentAfter ? lastBeat : letGo, [&] {
            if (!c.silentAfter) holding->send({{"type", "beat"}});
        });
        ASSERT_GE(ranOn, 0) << c.what << ": the motor does not come to rest";
        std::printf("  %s: the motor ran %lld ms after the %s\n", c.what, qlonglong(ranOn),
                    c.silentAfter ? "holding page's last beat" : "other page let go");
        EXPECT_LE(ranOn, kSilentStopMs) << c.what;
    }
}

// Alpaca's halt ends a move held on a page, and the page holding on does
// not start it again.
TEST_F(HandBoxPageProgram, AClientsHaltStopsAMoveHeldOnAPageForGood) {
    ASSERT_NO_FATAL_FAILURE(link());
    auto page = openPage();
    page->input("press", "ContOut");
    holdFor(*page, 1000);
    ASSERT_TRUE(simulator.status().value_or(SimulatorProgram::Status{}).moving);
    QElapsedTimer halted;
    halted.start();
    ASSERT_EQ(alpaca("PUT", "halt")["ErrorNumber"], 0);
    const qint64 ranOn = msUntilAtRest(halted, [&] { page->send({{"type", "beat"}}); });
    ASSERT_GE(ranOn, 0) << "the motor does not come to rest while the page holds on";
    std::printf("  the motor ran %lld ms after the halt\n", qlonglong(ranOn));
    const qint32 stoppedAt = simulator.status()->position;
    holdFor(*page, kSettleMs);
    EXPECT_EQ(simulator.status()->position, stoppedAt) << "the motor ran again while the page held on";
}

// With no desktop, a page's close of the hand box is that page's question;
// nobody's answer, a no, another page's answer or the page's going end
// nothing; its yes ends the driver.
TEST_F(HandBoxPageProgram, APagesCloseOfTheHandBoxIsAskedOnThatPageAndOnlyItsYesEndsTheDriver) {
    ASSERT_NO_FATAL_FAILURE(link());
    const auto ask = [&](PageSocket& page) {
        page.received.clear();
        page.send({{"type", "close"}, {"form", "frmHandBoxT"}});
        EXPECT_TRUE(page.waitFor([](const QJsonObject& m) { return m["type"] == "question"; }, kFollowMs));
        for (const QJsonObject& m : page.received)
            if (m["type"] == "question") return m;
        return QJsonObject{};
    };
    auto asking = openPage(), other = openPage();
    const QJsonObject question = ask(*asking);
    EXPECT_EQ(question["text"], "Closing the hand box ends the driver and the link of 1 client. Close anyway?");
    EXPECT_FALSE(other->waitFor([](const QJsonObject& m) { return m["type"] == "question"; }, kSettleMs));
    other->send({{"type", "answer"}, {"id", question["id"]}, {"yes", true}});
    EXPECT_TRUE(other->waitFor([](const QJsonObject& m) { return m["type"] == "refused"; }, kFollowMs));
    asking->send({{"type", "answer"}, {"id", question["id"]}, {"yes", false}});
    ask(*asking);
    asking->socket.abort();
    pause(kSettleMs);
    ASSERT_TRUE(running()) << "the driver ended on a question nobody said yes to\n" << output();

    const QJsonObject last = ask(*other);
    other->send({{"type", "answer"}, {"id", last["id"]}, {"yes", true}});
    EXPECT_TRUE(driver.waitForFinished(kStartMs)) << "the yes did not end the driver";
}

// A TCP connection to the page's socket from an address of its own on the
// loopback network, spoken to byte by byte.
struct RawConnection {
    QTcpSocket socket;
    QByteArray read;

    RawConnection(const char* from, quint16 port) {
        socket.bind(QHostAddress(QString(from)));
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(kFollowMs);
    }
    void handshake(quint16 httpPort) {
        socket.write(
            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: "
            "http://127.0.0.1:" +
            QByteArray::number(httpPort) + "\r\n\r\n");
        ::waitFor([&] { return (read += socket.readAll()).contains("\r\n\r\n"); }, kFollowMs);
    }
    bool closedWithin(int ms) {
        return ::waitFor(
            [&] {
                read += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            ms);
    }
};

// As the Alpaca server does: a newcomer takes the place of the page silent
// longest that holds nothing, among those from its own address at that
// address's cap, or among all at the cap; one that holds a button keeps
// its place.
TEST_F(HandBoxPageProgram, ANewcomerTakesThePlaceOfThePageSilentLongestThatHoldsNothing) {
    ASSERT_NO_FATAL_FAILURE(link());
    std::vector<std::unique_ptr<PageSocket>> pages;
    for (int i = 0; i < kPerAddress; ++i) pages.push_back(openPage());
    pages[0]->input("press", "ContOut");
    pages[0]->send({{"type", "beat"}});
    pause(kBeatMs);
    auto newcomer = openPage();
    EXPECT_TRUE(newcomer->connected()) << "a newcomer from an address at its cap";
    EXPECT_TRUE(pages[1]->closedWithin(kFollowMs)) << "the page silent longest keeps its place";
    EXPECT_TRUE(pages[0]->connected()) << "the page holding a button lost its place";
    pages[0]->input("release", "ContOut");

    // Connections from other addresses that never finish their handshake
    // fill the server.
    std::vector<std::unique_ptr<RawConnection>> halfOpen;
    for (int i = 0; int(halfOpen.size()) + kPerAddress < kPages; ++i)
        halfOpen.push_back(
            std::make_unique<RawConnection>(qPrintable(QString("127.0.0.%1").arg(2 + i / kPerAddress)), socketPort));
    auto last = openPage();
    EXPECT_TRUE(last->connected()) << "a newcomer at the cap";
    EXPECT_TRUE(halfOpen.front()->closedWithin(kFollowMs)) << "the connection silent longest keeps its place";
}

TEST_F(HandBoxPageProgram, AHandshakeNotFinishedInTimeAndAnUnmaskedFrameCloseTheirConnection) {
    RawConnection silent("127.0.0.1", socketPort);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(silent.closedWithin(kFollowMs + kHandshakeMs)) << "a connection silent in its handshake stays open";
    std::printf("  closed %lld ms after it was opened\n", qlonglong(clock.elapsed()));

    RawConnection unmasked("127.0.0.1", socketPort);
    unmasked.handshake(httpPort);
    ASSERT_TRUE(unmasked.read.startsWith("HTTP/1.1 101")) << unmasked.read.toStdString();
    unmasked.read.clear();
    unmasked.socket.write(QByteArray("\x81\x0F{\"type\":\"beat\"}"));
    EXPECT_TRUE(unmasked.closedWithin(kFollowMs)) << "an unmasked frame was taken";
    EXPECT_TRUE(unmasked.read.contains("\x88")) << "no close frame came";
    EXPECT_TRUE(unmasked.read.contains(QByteArray("\x03\xEA", 2))) << "the close was not a protocol error";
}

}  // namespace
