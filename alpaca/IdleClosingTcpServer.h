// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "alpaca/RequestSizeGuard.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTcpSocket;

namespace alpaca {

// Accepts the HTTP server's connections and keeps their number and size
// bounded. Qt's HTTP server (6.4) keeps every keep-alive connection open for
// as long as the client does, and each request whole in memory, so:
// - a connection idle for the idle time is closed;
// - at kMaxConnections a newcomer takes the place of the connection idle
//   longest; a connection with a request in flight is never closed for it,
//   and a newcomer finding every connection so is closed;
// - a request past the bounds of RequestSizeGuard is answered with its
//   refusal before the HTTP server reads it, and its connection closed
//   lingering (closeLingering);
// - while the system has no descriptor for a newcomer, the newcomer takes
//   the place of the connection idle longest, as at kMaxConnections; with
//   every connection answering, accepting pauses.
class IdleClosingTcpServer : public QTcpServer {
public:
    static constexpr int kMaxConnections = 256;

    explicit IdleClosingTcpServer(int idleMs, QObject* parent = nullptr, int maxConnections = kMaxConnections);
    ~IdleClosingTcpServer() override;

    // QTcpServer::listen, with the accepting done here (acceptWaiting).
    bool listen(const QHostAddress& address, quint16 port);
    QTcpSocket* nextPendingConnection() override;

    // A connection whose request is being answered is never idle, however
    // long the answer takes (a connection attempt, a modal dialog).
    void setAnswering(QTcpSocket* socket, bool answering);
    int openConnections() const { return int(connections_.size()); }
    // Adds where requests arrive: the listener while it accepts, and the
    // open connections.
    void addDescriptors(std::vector<int>& fds) const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection {
        qint64 lastActivityMs = 0;
        int answering = 0;
        RequestSizeGuard guard;
    };
    void acceptWaiting();
    void backOff();
    void setAccepting(bool accepting);
    bool closeLongestIdle();
    void received(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, const Reply& refusal);
    void touch(QTcpSocket* socket);
    void closeIdleConnections();
    void connectionClosed(QTcpSocket* socket);

    int idleMs_;
    int maxConnections_;
    QElapsedTimer clock_;
    QTimer sweep_;
    QTimer acceptRetry_;
    std::unique_ptr<QSocketNotifier> listener_;
    bool accepting_ = false;
    // A map, not a hash: every wait for the controller walks it, and Qt's
    // hash takes as long to walk as its table is large.
    std::map<QTcpSocket*, Connection> connections_;
};

}  // namespace alpaca
