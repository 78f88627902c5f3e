// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/IdleClosingTcpServer.h"

#include "alpaca/LingeringClose.h"
#include "alpaca/Request.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace alpaca {

namespace {

// Idle connections are looked for this many times per idle time, so one is
// closed at most a quarter of the idle time late.
constexpr int kSweepsPerIdleTime = 4;
// How long accepting pauses when the system refuses a new descriptor, ms;
// a closing connection resumes it sooner.
constexpr int kOutOfDescriptorsPauseMs = 200;

// The connection went before it was accepted, or is there to take next.
bool acceptAgain(int error) {
    return error == EINTR || error == ECONNABORTED || error == EPROTO;
}

bool outOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

// The system refuses a descriptor before it looks for a connection to take.
bool connectionWaiting(int listener) {
    pollfd listening{listener, POLLIN, 0};
    return ::poll(&listening, 1, 0) > 0;
}

}  // namespace

IdleClosingTcpServer::IdleClosingTcpServer(int idleMs, QObject* parent, int maxConnections)
    : QTcpServer(parent), idleMs_(std::max(1, idleMs)), maxConnections_(maxConnections) {
    clock_.start();
    sweep_.setInterval(std::max(1, idleMs_ / kSweepsPerIdleTime));
    connect(&sweep_, &QTimer::timeout, this, &IdleClosingTcpServer::closeIdleConnections);
    sweep_.start();
    acceptRetry_.setSingleShot(true);
    acceptRetry_.setInterval(kOutOfDescriptorsPauseMs);
    connect(&acceptRetry_, &QTimer::timeout, this, [this] { setAccepting(true); });
}

// The sockets still held go with the server, after its own members: they
// must not report back to it.
IdleClosingTcpServer::~IdleClosingTcpServer() {
    for (const auto& [socket, connection] : connections_) socket->disconnect(this);
}

// Qt's own accepting stays off: Qt 6.4 takes an accept refused for want of
// descriptors for a passing failure and tries again at once, for as long
// as the refusal lasts.
bool IdleClosingTcpServer::listen(const QHostAddress& address, quint16 port) {
    if (!QTcpServer::listen(address, port)) return false;
    QTcpServer::pauseAccepting();
    listener_ = std::make_unique<QSocketNotifier>(socketDescriptor(), QSocketNotifier::Read);
    connect(listener_.get(), &QSocketNotifier::activated, this, &IdleClosingTcpServer::acceptWaiting);
    setAccepting(true);
    return true;
}

// Qt switches its own accepting on again whenever a connection is taken.
// Two read notifiers on one descriptor would take each other's place, so
// this one is off meanwhile.
QTcpSocket* IdleClosingTcpServer::nextPendingConnection() {
    listener_->setEnabled(false);
    QTcpSocket* socket = QTcpServer::nextPendingConnection();
    QTcpServer::pauseAccepting();
    listener_->setEnabled(accepting_);
    return socket;
}

// Out of descriptors, a newcomer takes the place of the connection idle
// longest, as at the cap; once for each newcomer, in case what was freed
// went elsewhere (the system's table, not this process's, was full).
void IdleClosingTcpServer::acceptWaiting() {
    const int listener = int(socketDescriptor());
    bool madeRoom = false;
    for (;;) {
        const int descriptor = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        const int error = errno;
        if (descriptor >= 0) {
            incomingConnection(descriptor);
            madeRoom = false;
        } else if (error == EAGAIN || error == EWOULDBLOCK) {
            return;
        } else if (outOfDescriptors(error)) {
            if (!connectionWaiting(listener)) return;
            if (madeRoom || !closeLongestIdle()) return backOff();
            madeRoom = true;
        } else if (!acceptAgain(error)) {
            return backOff();
        }
    }
}

// The system refuses: out of descriptors with every connection answering,
// or out of memory. Accepting again at once would be refused again at once.
void IdleClosingTcpServer::backOff() {
    setAccepting(false);
    acceptRetry_.start();
}

void IdleClosingTcpServer::setAccepting(bool accepting) {
    accepting_ = accepting;
    listener_->setEnabled(accepting);
}

void IdleClosingTcpServer::addDescriptors(std::vector<int>& fds) const {
    if (accepting_) fds.push_back(int(socketDescriptor()));
    for (const auto& [socket, connection] : connections_) fds.push_back(int(socket->socketDescriptor()));
}

// A closed connection gives its descriptor back.
void IdleClosingTcpServer::connectionClosed(QTcpSocket* socket) {
    connections_.erase(socket);
    if (accepting_) return;
    acceptRetry_.stop();
    setAccepting(true);
}

void IdleClosingTcpServer::incomingConnection(qintptr descriptor) {
    if (openConnections() >= maxConnections_ && !closeLongestIdle()) {
        ::close(int(descriptor));
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    connections_.emplace(socket, Connection{clock_.elapsed(), 0, {}});
    // Before the HTTP server's own, which it connects once the socket is taken.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { received(socket); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { touch(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { connectionClosed(socket); });
    addPendingConnection(socket);
}

// False when every connection has a request in flight. The connection
// closed no longer counts, though its socket goes later.
bool IdleClosingTcpServer::closeLongestIdle() {
    auto longest = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->second.answering > 0) continue;
        if (longest == connections_.end() || it->second.lastActivityMs < longest->second.lastActivityMs) longest = it;
    }
    if (longest == connections_.end()) return false;
    QTcpSocket* socket = longest->first;
    connections_.erase(longest);
    socket->abort();
    return true;
}

// Qt's HTTP server reads all that a socket holds each time it is told, and
// is told after this: what is unread here has just arrived.
void IdleClosingTcpServer::received(QTcpSocket* socket) {
    const auto it = connections_.find(socket);
    if (it == connections_.end()) return;
    it->second.lastActivityMs = clock_.elapsed();
    if (const std::optional<Reply> refusal = it->second.guard.take(socket->peek(socket->bytesAvailable())))
        refuse(socket, *refusal);
}

// The HTTP server is cut off before its own slot reads the request; the
// rest of it is read only to be dropped.
void IdleClosingTcpServer::refuse(QTcpSocket* socket, const Reply& refusal) {
    socket->write(httpResponse(refusal, true));
    closeLingering(*socket);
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
