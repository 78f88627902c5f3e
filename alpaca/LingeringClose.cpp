// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/LingeringClose.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <sys/socket.h>

namespace alpaca {

namespace {

// What is read in one go while input is dropped, bytes: the drain costs
// no memory to speak of, however much the client sends.
constexpr qint64 kDropChunk = 16 * 1024;

// The client reads the end of the answer; the connection stays open for
// what it still sends.
void shutSendingSide(QTcpSocket& socket) {
    if (socket.bytesToWrite() == 0) ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
}

}  // namespace

void closeLingering(QTcpSocket& socket) {
    QObject::disconnect(&socket, &QTcpSocket::readyRead, nullptr, nullptr);
    // Qt's HTTP server may hold a request begun in a read transaction: what
    // it kept for it goes too.
    if (socket.isTransactionStarted()) socket.commitTransaction();
    socket.setReadBufferSize(kDropChunk);
    const auto drop = [&socket, dropped = std::make_shared<qint64>(0)] {
        char scratch[kDropChunk];
        qint64 read = 0;
        while (*dropped <= kLingerBytes && (read = socket.read(scratch, kDropChunk)) > 0) *dropped += read;
        if (*dropped > kLingerBytes) socket.abort();
    };
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, drop);
    QObject::connect(&socket, &QTcpSocket::bytesWritten, &socket, [&socket] { shutSendingSide(socket); });
    QTimer::singleShot(kLingerMs, &socket, [&socket] { socket.abort(); });
    socket.flush();
    shutSendingSide(socket);
    drop();
}

}  // namespace alpaca
