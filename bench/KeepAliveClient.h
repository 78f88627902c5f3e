// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QTcpSocket>

struct HttpResponse {
    int status = 0;
    QByteArray body;
    // The envelope's Value; undefined when there is none.
    QJsonValue value() const;
};

// A blocking HTTP/1.1 client on one keep-alive connection to 127.0.0.1,
// for the thread that made it. Connects again when the server closed it.
// Throws std::runtime_error when the server does not answer in time.
class KeepAliveClient {
public:
    explicit KeepAliveClient(quint16 port);

    HttpResponse get(const QByteArray& pathAndQuery);
    HttpResponse put(const QByteArray& path, const QByteArray& form);

private:
    void ensureConnected();
    HttpResponse exchange(const QByteArray& request);
    void readMore();

    quint16 port_;
    QTcpSocket socket_;
    QByteArray received_;
};
