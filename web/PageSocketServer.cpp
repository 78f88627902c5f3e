// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageSocketServer.h"

#include "alpaca/SenderChecks.h"
#include "web/PageConnection.h"
#include "web/PageHub.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

namespace web {

PageSocketServer::PageSocketServer(PageHub& hub, quint16 pagePort, QObject* parent)
    : QObject(parent), hub_(hub), pagePort_(pagePort) {
    connect(&tcp_, &QTcpServer::newConnection, this, &PageSocketServer::accept);
}

// At the driver's end no handler runs: the pages go now, and the hub hears
// of it before it goes itself.
PageSocketServer::~PageSocketServer() {
    for (const auto& [connection, page] : std::exchange(connections_, {})) {
        if (page != kNoPage) hub_.close(page);
        delete connection;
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
    for (const auto& [connection, page] : connections_)
        if (const int fd = connection->descriptor(); fd >= 0) fds.push_back(fd);
}

void PageSocketServer::accept() {
    while (QTcpSocket* socket = tcp_.nextPendingConnection()) {
        if (!makeRoomFor(socket->peerAddress())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        PageConnection::Hooks hooks{
            .allowed = [port = pagePort_](const QString& origin,
                                          const QString& host) { return fromOwnPage(origin, host, port); },
            .opened = [this](PageConnection& c) { opened(c); },
            .message =
                [this](PageConnection& c, const QByteArray& text) {
                    if (const auto it = connections_.find(&c); it != connections_.end()) hub_.receive(it->second, text);
                },
            .gone = [this](PageConnection& c) { gone(c); },
            .finished = [this](PageConnection& c) { finished(c); },
        };
        connections_.emplace(new PageConnection(socket, kMaxMessageBytes, std::move(hooks), this), kNoPage);
    }
}

// Those ending no longer count: they hold their place only until their
// last handler returns.
bool PageSocketServer::makeRoomFor(const QHostAddress& peer) {
    const QHostAddress from = PageConnection::plainAddress(peer);
    int all = 0, fromPeer = 0;
    for (const auto& [connection, page] : connections_) {
        if (connection->ending()) continue;
        ++all;
        fromPeer += connection->peer() == from;
    }
    if (fromPeer >= kMaxPagesPerAddress && !closeLongestSilent(&from)) return false;
    if (fromPeer < kMaxPagesPerAddress && all >= kMaxPages && !closeLongestSilent(nullptr)) return false;
    return true;
}

// Of the connections from an address, or of all: false when each holds a button.
bool PageSocketServer::closeLongestSilent(const QHostAddress* from) {
    PageConnection* longest = nullptr;
    for (const auto& [connection, page] : connections_) {
        if (connection->ending() || (from && connection->peer() != *from)) continue;
        if (page != kNoPage && hub_.holds(page)) continue;
        if (!longest || connection->silentMs() > longest->silentMs()) longest = connection;
    }
    if (!longest) return false;
    longest->end(FrameReader::kGoingAway, "another page took this one's place");
    return true;
}

bool PageSocketServer::fromOwnPage(const QString& origin, const QString& host, quint16 pagePort) {
    if (!alpaca::namesThisComputer(host)) return false;
    if (origin.isEmpty()) return true;
    const QUrl page(origin);
    return page.scheme() == QLatin1String("http") && alpaca::namesThisComputer(page.authority()) &&
           page.port(80) == pagePort;
}

void PageSocketServer::opened(PageConnection& connection) {
    const auto it = connections_.find(&connection);
    if (it == connections_.end()) return;
    it->second = hub_.open([page = QPointer<PageConnection>(&connection)](const QByteArray& message) {
        if (page) page->sendText(message);
    });
}

void PageSocketServer::gone(PageConnection& connection) {
    const auto it = connections_.find(&connection);
    if (it == connections_.end() || it->second == kNoPage) return;
    hub_.close(std::exchange(it->second, kNoPage));
}

void PageSocketServer::finished(PageConnection& connection) {
    connections_.erase(&connection);
    connection.deleteLater();
}

}  // namespace web
