// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlpacaHarness.h"

#include "alpaca/AlpacaServer.h"
#include "alpaca/DiscoveryResponder.h"
#include "alpaca/IdleClosingTcpServer.h"
#include "alpaca/LingeringClose.h"
#include "support/PlainClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Longest real wait for anything on the loopback network, ms.
constexpr int kNetworkTimeoutMs = 5000;

// Serves events until done() holds or the time is up; tells which.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kNetworkTimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

struct HttpAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class AlpacaServerTest : public AlpacaHarness, public ::testing::Test {
protected:
    AlpacaServerTest() { d.start(); }

    std::unique_ptr<alpaca::AlpacaServer> startServer(alpaca::ServerOptions options = {}) {
        options.port = 0;
        options.discoveryPort = 0;
        auto server = std::make_unique<alpaca::AlpacaServer>(d.ctx, options);
        QString error;
        EXPECT_TRUE(server->start(&error)) << error.toStdString();
        return server;
    }

    HttpAnswer send(const QString& verb, const QString& path, const QByteArray& form = {}) {
        QNetworkRequest request(QUrl("http://127.0.0.1:" + QString::number(server->port()) + path));
        if (verb == "PUT") request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply* reply = verb == "PUT" ? network.put(request, form) : network.get(request);
        EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); })) << path.toStdString();
        HttpAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                          reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }

    std::unique_ptr<alpaca::AlpacaServer> server = startServer({.discovery = false});
    QNetworkAccessManager network;
};

TEST_F(AlpacaServerTest, GetAndPutRoundTrips) {
    const HttpAnswer name = send("GET", "/api/v1/focuser/0/name?ClientID=4&ClientTransactionID=21");
    EXPECT_EQ(name.status, 200);
    EXPECT_EQ(name.contentType, "application/json");
    const QJsonObject body = name.json();
    EXPECT_EQ(body["Value"], "VARNO DRAVO");
    EXPECT_EQ(body["ClientTransactionID"], 21);
    EXPECT_EQ(body["ServerTransactionID"], 1);
    EXPECT_EQ(body["ErrorNumber"], 0);
    EXPECT_EQ(body["ErrorMessage"], "");

    const HttpAnswer linked =
        send("PUT", "/api/v1/focuser/0/connected", "Connected=True&ClientID=4&ClientTransactionID=22");
    EXPECT_EQ(linked.status, 200);
    EXPECT_EQ(linked.json()["ClientTransactionID"], 22);
    EXPECT_EQ(linked.json()["ErrorNumber"], 0);
    EXPECT_FALSE(linked.json().contains("Value"));
    EXPECT_EQ(send("GET", "/api/v1/focuser/0/connected?clientid=4").json()["Value"], true);
    EXPECT_EQ(server->handler().clients().count(), 1);
}

// The raw answer to a request written as it stands.
QByteArray rawExchange(quint16 port, const QByteArray& request) {
    QTcpSocket connection;
    connection.connectToHost(QHostAddress::LocalHost, port);
    if (!connection.waitForConnected(kNetworkTimeoutMs)) return {};
    connection.write(request);
    QByteArray answer;
    waitUntil([&] {
        answer += connection.readAll();
        return answer.contains("\r\n\r\n") || connection.state() != QAbstractSocket::ConnectedState;
    });
    return answer;
}

TEST_F(AlpacaServerTest, RequestWithTwoDifferentLengthsIsRefused) {
    const QByteArray answer = rawExchange(server->port(),
                                          "PUT /api/v1/focuser/0/halt HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                          "Content-Type: application/x-www-form-urlencoded\r\n"
                                          "Content-Length: 9\r\nContent-Length: 30\r\n\r\nClientID=1");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << answer.toStdString();
}

// A web page that renamed its own site to this computer's address (DNS
// rebinding) still sends its own name as Host.
TEST_F(AlpacaServerTest, RequestsForAnotherHostNameAreRefused) {
    const QByteArray port = QByteArray::number(server->port());
    for (const QByteArray& host : {QByteArray("127.0.0.1:") + port, QByteArray("localhost:") + port,
                                   QByteArray("[::1]:") + port, QHostInfo::localHostName().toUtf8()}) {
        const QByteArray answer =
            rawExchange(server->port(), "GET /api/v1/focuser/0/name HTTP/1.1\r\nHost: " + host + "\r\n\r\n");
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << host.toStdString() << answer.toStdString();
    }
    const QByteArray refused = rawExchange(
        server->port(), "GET /api/v1/focuser/0/name HTTP/1.1\r\nHost: attacker.example:" + port + "\r\n\r\n");
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 403")) << refused.toStdString();
}

// A server with two accepted connections, the first idle longer, and the
// clients: the two and a newcomer to come.
struct TwoConnections {
    explicit TwoConnections(int maxConnections) : tcp(60'000, nullptr, maxConnections) {}

    // False when the two cannot be had.
    bool open(bool olderAnswering, bool newerAnswering) {
        if (!tcp.listen(QHostAddress::LocalHost, 0)) return false;
        for (int i = 0; i < 2; ++i) {
            clients[i].connectToHost(QHostAddress::LocalHost, tcp.serverPort());
            if (!waitUntil([&] { return tcp.hasPendingConnections(); })) return false;
            accepted[i] = tcp.nextPendingConnection();
            waitUntil([] { return false; }, 20);  // the two are idle for different times
        }
        if (olderAnswering) tcp.setAnswering(accepted[0], true);
        if (newerAnswering) tcp.setAnswering(accepted[1], true);
        return true;
    }

    alpaca::IdleClosingTcpServer tcp;
    QTcpSocket clients[3];
    QTcpSocket* accepted[2] = {};
};

// At the cap a newcomer is served in place of the connection idle longest;
// one with a request in flight is never closed for it.
TEST(IdleClosingTcpServer, NewcomerAtTheCapTakesThePlaceOfTheLongestIdle) {
    struct Case {
        const char* name;
        bool olderAnswering;
        bool newerAnswering;
        int closed;  // the client whose connection closes; 2 is the newcomer
    };
    const Case cases[] = {
        {"both idle", false, false, 0},
        {"the older answering", true, false, 1},
        {"both answering", true, true, 2},
    };
    for (const Case& c : cases) {
        TwoConnections two(2);
        ASSERT_TRUE(two.open(c.olderAnswering, c.newerAnswering)) << c.name;
        auto& [tcp, clients, accepted] = two;
        clients[2].connectToHost(QHostAddress::LocalHost, tcp.serverPort());
        EXPECT_TRUE(waitUntil([&] { return clients[c.closed].state() == QAbstractSocket::UnconnectedState; }))
            << c.name;
        for (int i = 0; i < 3; ++i) {
            if (i == c.closed) continue;
            EXPECT_EQ(clients[i].state(), QAbstractSocket::ConnectedState) << c.name << " " << i;
        }
        EXPECT_EQ(tcp.openConnections(), 2) << c.name;
    }
}

// While it lives, no descriptor can be had but one closed meanwhile: the
// process's limit is the lowest descriptor it could open next.
class DescriptorsUsedUp {
public:
    DescriptorsUsedUp() {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(next);
        rlimit limit = saved_;
        limit.rlim_cur = rlim_t(next);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~DescriptorsUsedUp() { setrlimit(RLIMIT_NOFILE, &saved_); }
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;

private:
    rlimit saved_{};
};

// Serves events for ms, sleeping while there are none: a server that spins
// keeps this loop spinning too. Nothing here needs a descriptor of its own
// (a sanitizer's checks of a type not met before would).
void serveEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(ms, [] {});
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double cpuSecondsOfThisProcess() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Out of descriptors, a newcomer takes the place of the connection idle
// longest, as at the cap. With every connection answering it waits, the
// server not spinning meanwhile, until one has answered.
TEST(IdleClosingTcpServer, NewcomerOutOfDescriptorsTakesThePlaceOfTheLongestIdle) {
    constexpr int kWaitingMs = 500;
    constexpr double kSpinningCpuSeconds = 0.25;  // a spinning server takes all of the wait
    struct Case {
        const char* name;
        bool olderAnswering;
        bool newerAnswering;
        int closed;  // the client whose connection closes for the newcomer
    };
    const Case cases[] = {
        {"both idle", false, false, 0},
        {"the older answering", true, false, 1},
        {"both answering, until the older has answered", true, true, 0},
    };
    for (const Case& c : cases) {
        TwoConnections two(alpaca::IdleClosingTcpServer::kMaxConnections);
        ASSERT_TRUE(two.open(c.olderAnswering, c.newerAnswering)) << c.name;
        auto& [tcp, clients, accepted] = two;
        clients[2].connectToHost(QHostAddress::LocalHost, tcp.serverPort());
        ASSERT_TRUE(clients[2].waitForConnected(kNetworkTimeoutMs)) << c.name;
        const DescriptorsUsedUp usedUp;
        if (c.newerAnswering) {
            const double before = cpuSecondsOfThisProcess();
            serveEventsFor(kWaitingMs);
            EXPECT_LT(cpuSecondsOfThisProcess() - before, kSpinningCpuSeconds) << c.name;
            EXPECT_FALSE(tcp.hasPendingConnections()) << c.name;
            tcp.setAnswering(accepted[0], false);
        }
        EXPECT_TRUE(waitUntil([&] { return tcp.hasPendingConnections(); })) << c.name;
        EXPECT_TRUE(waitUntil([&] { return clients[c.closed].state() == QAbstractSocket::UnconnectedState; }))
            << c.name;
        EXPECT_EQ(clients[1 - c.closed].state(), QAbstractSocket::ConnectedState) << c.name;
        delete tcp.nextPendingConnection();
    }
}

// After a refusal the server goes on reading what the client sends, and
// the client reads the refusal to its end; a client that never closes is
// let go after the linger.
TEST_F(AlpacaServerTest, RefusedConnectionLingersThenCloses) {
    constexpr double kEarliest = 0.9;  // a timer this long may fire a little early
    PlainClient client(server->port(), kNetworkTimeoutMs);
    ASSERT_TRUE(client.connected());
    const QByteArray head =
        "PUT /api/v1/focuser/0/move HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Length: 1000000\r\n\r\n";
    ASSERT_EQ(client.sendUntilError(head), head.size());
    QElapsedTimer lingering;
    lingering.start();
    ASSERT_TRUE(waitUntil([&] { return server->openConnections() == 1; }));
    const QByteArray body(64 * 1024, 'x');
    EXPECT_EQ(client.sendUntilError(body), body.size()) << "the body that follows is taken";
    EXPECT_TRUE(waitUntil([&] { return server->openConnections() == 0; }, alpaca::kLingerMs + kNetworkTimeoutMs));
    EXPECT_GE(lingering.elapsed(), kEarliest * alpaca::kLingerMs);
    QByteArray answer;
    EXPECT_TRUE(client.readToTheEnd(answer)) << "the connection was reset";
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413 ")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith("The request body is over 64 KiB")) << answer.toStdString();
}

TEST_F(AlpacaServerTest, BadRequestIsPlainText) {
    const HttpAnswer answer = send("GET", "/api/v1/telescope/0/name");
    EXPECT_EQ(answer.status, 400);
    EXPECT_TRUE(answer.contentType.startsWith("text/plain"));
    EXPECT_EQ(answer.body, "Unknown device type: telescope");
    EXPECT_EQ(send("PUT", "/api/v1/focuser/0/move", "Position=abc").status, 400);
}

TEST_F(AlpacaServerTest, ManagementApiOverHttp) {
    EXPECT_EQ(send("GET", "/management/apiversions").json()["Value"], QJsonArray({1}));
    const QJsonArray devices = send("GET", "/management/v1/configureddevices").json()["Value"].toArray();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0]["UniqueID"], server->handler().management().uniqueId());
}

TEST_F(AlpacaServerTest, PortInUseIsAClearError) {
    alpaca::AlpacaServer second(d.ctx, {.port = server->port(), .discovery = false});
    QString error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_TRUE(error.contains(QString::number(server->port()))) << error.toStdString();
    EXPECT_TRUE(error.contains("127.0.0.1")) << error.toStdString();
}

TEST_F(AlpacaServerTest, DiscoveryAnswersWithTheHttpPort) {
    const auto discovering = startServer();
    ASSERT_NE(discovering->discoveryPort(), 0);
    QUdpSocket asker;
    ASSERT_TRUE(asker.bind(QHostAddress::LocalHost, 0));
    asker.writeDatagram("hello", QHostAddress::LocalHost, discovering->discoveryPort());
    asker.writeDatagram("alpacadiscovery1", QHostAddress::LocalHost, discovering->discoveryPort());
    ASSERT_TRUE(waitUntil([&] { return asker.hasPendingDatagrams(); }));
    const QNetworkDatagram answer = asker.receiveDatagram();
    EXPECT_EQ(QJsonDocument::fromJson(answer.data()).object(), QJsonObject({{"AlpacaPort", discovering->port()}}));
    EXPECT_FALSE(waitUntil([&] { return asker.hasPendingDatagrams(); }, 200)) << "one answer only";
}

// Discovery answers the local network itself, whatever proxy the
// application or the system would give other sockets.
TEST_F(AlpacaServerTest, DiscoveryGoesThroughNoProxy) {
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, "127.0.0.1", 9));
    const auto restore = qScopeGuard([] { QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy); });
    const auto discovering = startServer();
    ASSERT_NE(discovering->discoveryPort(), 0) << discovering->warnings().join(' ').toStdString();
    QUdpSocket asker;
    asker.setProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(asker.bind(QHostAddress::LocalHost, 0));
    asker.writeDatagram("alpacadiscovery1", QHostAddress::LocalHost, discovering->discoveryPort());
    EXPECT_TRUE(waitUntil([&] { return asker.hasPendingDatagrams(); }));
}

TEST_F(AlpacaServerTest, DiscoveryPortInUseLeavesAWarning) {
    QUdpSocket occupant;
    ASSERT_TRUE(occupant.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
    alpaca::AlpacaServer blocked(d.ctx, {.port = 0, .discoveryPort = occupant.localPort()});
    QString error;
    ASSERT_TRUE(blocked.start(&error)) << error.toStdString();
    EXPECT_EQ(blocked.discoveryPort(), 0);
    ASSERT_EQ(blocked.warnings().size(), 1);
    EXPECT_TRUE(blocked.warnings()[0].contains(QString::number(occupant.localPort())));
    EXPECT_NE(blocked.port(), 0);
}

TEST_F(AlpacaServerTest, DiscoveryAnswersOnlyRequestersThatCanReachTheServer) {
    using alpaca::DiscoveryResponder;
    const QHostAddress loopback(QHostAddress::LocalHost);
    const QHostAddress everyIPv4(QHostAddress::AnyIPv4);
    const QHostAddress neighbour("192.168.1.30");
    EXPECT_TRUE(DiscoveryResponder::answers(loopback, loopback));
    EXPECT_FALSE(DiscoveryResponder::answers(loopback, neighbour));
    EXPECT_TRUE(DiscoveryResponder::answers(everyIPv4, neighbour));
    EXPECT_TRUE(DiscoveryResponder::answers(QHostAddress("192.168.1.20"), neighbour));
}

// A client on this computer broadcasts to the loopback network, with the
// reserved bytes after the request text; run inside a network namespace
// of its own, where the standard port is free (see CMakeLists.txt).
TEST(DiscoveryOnThisComputer, LoopbackBroadcastOnTheStandardPortFindsTheServer) {
    if (qEnvironmentVariableIsEmpty("DRAVO_IN_NETNS")) GTEST_SKIP() << "runs in its own network namespace";
    TestDriver d;
    d.start();
    alpaca::AlpacaServer server(d.ctx, {.port = 0});
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    ASSERT_EQ(server.discoveryPort(), 32227);
    QUdpSocket asker;
    ASSERT_TRUE(asker.bind(QHostAddress::AnyIPv4, 0));
    asker.writeDatagram(QByteArray("alpacadiscovery1") + QByteArray(16, '\0'), QHostAddress("127.255.255.255"), 32227);
    QElapsedTimer clock;
    clock.start();
    while (!asker.hasPendingDatagrams() && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(asker.hasPendingDatagrams());
    EXPECT_EQ(QJsonDocument::fromJson(asker.receiveDatagram().data()).object(),
              QJsonObject({{"AlpacaPort", server.port()}}));
}

// A client that reads until the server closes gets its answer at once.
TEST_F(AlpacaServerTest, ConnectionCloseEndsTheConnectionAfterTheAnswer) {
    QTcpSocket connection;
    connection.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(connection.waitForConnected(kNetworkTimeoutMs));
    connection.write("GET /management/apiversions HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    EXPECT_TRUE(waitUntil([&] {
        answer += connection.readAll();
        return connection.state() == QAbstractSocket::UnconnectedState;
    }));
    answer += connection.readAll();
    EXPECT_TRUE(answer.contains("\r\nConnection: close\r\n")) << answer.toStdString();
    EXPECT_TRUE(answer.endsWith("\"Value\":[1]}")) << answer.toStdString();
}

TEST_F(AlpacaServerTest, IdleConnectionIsClosedByTheServer) {
    constexpr int kIdleMs = 200;
    const auto quick = startServer({.discovery = false, .connectionIdleMs = kIdleMs});
    QTcpSocket connection;
    connection.connectToHost(QHostAddress::LocalHost, quick->port());
    ASSERT_TRUE(connection.waitForConnected(kNetworkTimeoutMs));
    connection.write(
        "GET /management/apiversions HTTP/1.1\r\n"
        "Host: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n");
    ASSERT_TRUE(waitUntil([&] { return connection.peek(4096).contains("\"Value\":[1]"); }));
    EXPECT_EQ(quick->openConnections(), 1);
    QElapsedTimer idle;
    idle.start();
    EXPECT_TRUE(waitUntil([&] { return connection.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_GE(idle.elapsed(), kIdleMs / 2);
    EXPECT_TRUE(waitUntil([&] { return quick->openConnections() == 0; })) << "the socket was released";
}

}  // namespace
