// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A TCP client on the loopback network outside Qt, for what Qt's socket
// hides: it sends until the first send error and stops there, as many HTTP
// clients do, reads only when told, and tells an orderly end of the
// connection from a reset. No call waits longer than the time given.

#include <QByteArray>
#include <QByteArrayView>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

class PlainClient {
public:
    PlainClient(quint16 port, int timeoutMs) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~PlainClient() { ::close(fd_); }
    PlainClient(const PlainClient&) = delete;
    PlainClient& operator=(const PlainClient&) = delete;

    bool connected() const { return connected_; }

    // The bytes sent, up to the first send error.
    qsizetype sendUntilError(QByteArrayView bytes) {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += n;
        }
        return sent;
    }

    // Reads what comes until the connection ends; whether it ended in
    // order (the other side's end of sending), not in a reset or a time out.
    bool readToTheEnd(QByteArray& into) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return n == 0;
            into.append(buffer, n);
        }
    }

private:
    int fd_;
    bool connected_ = false;
};
