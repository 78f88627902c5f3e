#include "web/PageSocketServer.h"

#include "alpaca/SenderChecks.h"
#include "web/PageHub.h"

#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>

namespace web {

namespace {

constexpr int kHandshakeMs = 5'000;  // a connection that does not finish its handshake is closed

}  // namespace

PageSocketServer::PageSocketServer(PageHub& hub, quint16 pagePort, QObject* parent)
    : QObject(parent),
      hub_(hub),
      pagePort_(pagePort),
      sockets_(QStringLiteral("VARNO DRAVO hand box"), QWebSocketServer::NonSecureMode) {
    sockets_.setHandshakeTimeout(kHandshakeMs);
    connect(&tcp_, &QTcpServer::newConnection, this, &PageSocketServer::accept);
    connect(&sockets_, &QWebSocketServer::newConnection, this, &PageSocketServer::opened);
    connect(&sockets_, &QWebSocketServer::originAuthenticationRequired, this, &PageSocketServer::checkOrigin);
}

// The pages' sockets go before the hub hears of them closing.
PageSocketServer::~PageSocketServer() {
    for (const auto& [socket, page] : pages_) {
        socket->disconnect(this);
        hub_.close(page);
    }
}

bool PageSocketServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    if (tcp_.listen(address, port)) return true;
    if (error)
        *error = "The hand box page's WebSocket server cannot listen on " + address.toString() + " port " +
                 QString::number(port) + ": " + tcp_.errorString();
    return false;
}

void PageSocketServer::addDescriptors(std::vector<int>& fds) const {
    if (!tcp_.isListening()) return;
    fds.push_back(int(tcp_.socketDescriptor()));
    for (const QPointer<QTcpSocket>& connection : connections_)
        if (connection && connection->socketDescriptor() >= 0) fds.push_back(int(connection->socketDescriptor()));
}

void PageSocketServer::accept() {
    while (QTcpSocket* connection = tcp_.nextPendingConnection()) {
        std::erase_if(connections_, [](const QPointer<QTcpSocket>& c) { return c.isNull(); });
        if (int(connections_.size()) >= kMaxPages) {
            connection->abort();
            connection->deleteLater();
            continue;
        }
        connections_.emplace_back(connection);
        sockets_.handleConnection(connection);
    }
}

bool PageSocketServer::fromOwnPage(const QString& origin, const QString& host, quint16 pagePort) {
    if (!alpaca::namesThisComputer(host)) return false;
    if (origin.isEmpty()) return true;
    const QUrl page(origin);
    return page.scheme() == QLatin1String("http") && alpaca::namesThisComputer(page.authority()) &&
           page.port(80) == pagePort;
}

// Host is read from the handshake after it: the authenticator carries the
// Origin only.
void PageSocketServer::checkOrigin(QWebSocketCorsAuthenticator* authenticator) {
    authenticator->setAllowed(fromOwnPage(authenticator->origin(), {}, pagePort_));
}

void PageSocketServer::opened() {
    while (QWebSocket* socket = sockets_.nextPendingConnection()) {
        socket->setParent(this);
        const QString host = QString::fromUtf8(socket->request().rawHeader("Host"));
        if (!fromOwnPage(socket->origin(), host, pagePort_)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not this computer's page"));
            socket->deleteLater();
            continue;
        }
        socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        const int page = hub_.open([socket = QPointer<QWebSocket>(socket)](const QByteArray& message) {
            if (!socket) return;
            socket->sendTextMessage(QString::fromUtf8(message));
            // Out now: inside a wait for the controller no event loop writes it.
            socket->flush();
        });
        pages_.emplace(socket, page);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, page](const QString& text) { hub_.receive(page, text.toUtf8()); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            const auto it = pages_.find(socket);
            if (it == pages_.end()) return;
            const int closed = it->second;
            pages_.erase(it);
            socket->deleteLater();
            hub_.close(closed);
        });
    }
}

}  // namespace web
