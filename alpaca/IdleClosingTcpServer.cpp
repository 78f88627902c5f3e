#include "alpaca/IdleClosingTcpServer.h"

#include <QTcpSocket>

#include <algorithm>

#include <unistd.h>

namespace alpaca {

namespace {

// Idle connections are looked for this many times per idle time, so one is
// closed at most a quarter of the idle time late.
constexpr int kSweepsPerIdleTime = 4;
// How long accepting pauses when the system refuses a new descriptor, ms;
// a closing connection resumes it sooner.
constexpr int kOutOfDescriptorsPauseMs = 200;

}  // namespace

IdleClosingTcpServer::IdleClosingTcpServer(int idleMs, QObject* parent, int maxConnections)
    : QTcpServer(parent), idleMs_(std::max(1, idleMs)), maxConnections_(maxConnections) {
    clock_.start();
    sweep_.setInterval(std::max(1, idleMs_ / kSweepsPerIdleTime));
    connect(&sweep_, &QTimer::timeout, this, &IdleClosingTcpServer::closeIdleConnections);
    connect(this, &QTcpServer::acceptError, this, &IdleClosingTcpServer::acceptFailed);
    sweep_.start();
}

// The sockets still held go with the server, after its own members: they
// must not report back to it.
IdleClosingTcpServer::~IdleClosingTcpServer() {
    for (const auto& [socket, connection] : connections_) socket->disconnect(this);
}

void IdleClosingTcpServer::addDescriptors(std::vector<int>& fds) const {
    fds.push_back(int(socketDescriptor()));
    for (const auto& [socket, connection] : connections_) fds.push_back(int(socket->socketDescriptor()));
}

// Accepting again at once would fail again at once, and spin.
void IdleClosingTcpServer::acceptFailed(QAbstractSocket::SocketError error) {
    if (error != QAbstractSocket::SocketResourceError) return;
    pauseAccepting();
    QTimer::singleShot(kOutOfDescriptorsPauseMs, this, [this] {
        if (openConnections() < maxConnections_) resumeAccepting();
    });
}

void IdleClosingTcpServer::connectionClosed(QTcpSocket* socket) {
    connections_.erase(socket);
    if (openConnections() < maxConnections_) resumeAccepting();
}

// A connection past the cap is closed at once: the system hands over
// several in a row, before pausing takes effect.
void IdleClosingTcpServer::incomingConnection(qintptr descriptor) {
    if (openConnections() >= maxConnections_) {
        pauseAccepting();
        ::close(int(descriptor));
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connections_.emplace(socket, Connection{clock_.elapsed(), 0});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { touch(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { touch(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { connectionClosed(socket); });
    addPendingConnection(socket);
    if (openConnections() >= maxConnections_) pauseAccepting();
}

void IdleClosingTcpServer::setAnswering(QTcpSocket* socket, bool answering) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    it->second.answering += answering ? 1 : -1;
    it->second.lastActivityMs = clock_.elapsed();
}

void IdleClosingTcpServer::touch(QTcpSocket* socket) {
    const auto it = connections_.find(socket);
    if (it != connections_.end()) it->second.lastActivityMs = clock_.elapsed();
}

// The HTTP server deletes a socket once it has disconnected.
void IdleClosingTcpServer::closeIdleConnections() {
    const qint64 now = clock_.elapsed();
    QList<QTcpSocket*> idle;
    for (const auto& [socket, connection] : connections_)
        if (connection.answering == 0 && now - connection.lastActivityMs >= idleMs_) idle << socket;
    for (QTcpSocket* socket : idle) socket->disconnectFromHost();
}

}  // namespace alpaca
