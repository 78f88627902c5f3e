#pragma once

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>

#include <map>
#include <vector>

class QTcpSocket;

namespace alpaca {

// Accepts the HTTP server's connections and closes those that stay idle.
// Qt's HTTP server (6.4) keeps every keep-alive connection open for as long
// as the client does, so clients that come and go without closing would
// pile up open sockets until the process runs out of them. At
// kMaxConnections it closes new connections and stops accepting until one
// closes; while the system has no descriptor to spare it pauses.
class IdleClosingTcpServer : public QTcpServer {
public:
    static constexpr int kMaxConnections = 256;

    explicit IdleClosingTcpServer(int idleMs, QObject* parent = nullptr,
                                  int maxConnections = kMaxConnections);
    ~IdleClosingTcpServer() override;

    // A connection whose request is being answered is never idle, however
    // long the answer takes (a connection attempt, a modal dialog).
    void setAnswering(QTcpSocket* socket, bool answering);
    int openConnections() const { return int(connections_.size()); }
    // Adds where requests arrive: the listener and the open connections.
    void addDescriptors(std::vector<int>& fds) const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection {
        qint64 lastActivityMs = 0;
        int answering = 0;
    };
    void touch(QTcpSocket* socket);
    void closeIdleConnections();
    void connectionClosed(QTcpSocket* socket);
    void acceptFailed(QAbstractSocket::SocketError error);

    int idleMs_;
    int maxConnections_;
    QElapsedTimer clock_;
    QTimer sweep_;
    // A map, not a hash: every wait for the controller walks it, and Qt's
    // hash takes as long to walk as its table is large.
    std::map<QTcpSocket*, Connection> connections_;
};

}  // namespace alpaca
