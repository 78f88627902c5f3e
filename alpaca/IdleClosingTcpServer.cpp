#include "alpaca/IdleClosingTcpServer.h"

#include <QTcpSocket>

#include <algorithm>

namespace alpaca {

namespace {

// Idle connections are looked for this many times per idle time, so one is
// closed at most a quarter of the idle time late.
constexpr int kSweepsPerIdleTime = 4;

}  // namespace

IdleClosingTcpServer::IdleClosingTcpServer(int idleMs, QObject* parent)
    : QTcpServer(parent), idleMs_(std::max(1, idleMs)) {
    clock_.start();
    sweep_.setInterval(std::max(1, idleMs_ / kSweepsPerIdleTime));
    connect(&sweep_, &QTimer::timeout, this, &IdleClosingTcpServer::closeIdleConnections);
    sweep_.start();
}

void IdleClosingTcpServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connections_.insert(socket, {clock_.elapsed(), 0});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { touch(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { touch(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { connections_.remove(socket); });
    addPendingConnection(socket);
}

void IdleClosingTcpServer::setAnswering(QTcpSocket* socket, bool answering) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    it->answering += answering ? 1 : -1;
    it->lastActivityMs = clock_.elapsed();
}

void IdleClosingTcpServer::touch(QTcpSocket* socket) {
    const auto it = connections_.find(socket);
    if (it != connections_.end()) it->lastActivityMs = clock_.elapsed();
}

// The HTTP server deletes a socket once it has disconnected.
void IdleClosingTcpServer::closeIdleConnections() {
    const qint64 now = clock_.elapsed();
    QList<QTcpSocket*> idle;
    for (auto it = connections_.cbegin(); it != connections_.cend(); ++it)
        if (it->answering == 0 && now - it->lastActivityMs >= idleMs_) idle << it.key();
    for (QTcpSocket* socket : idle) socket->disconnectFromHost();
}

}  // namespace alpaca
