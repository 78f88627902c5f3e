// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QString>

#include <vector>

class QHttpServerRequest;
class QTcpSocket;

namespace alpaca {

class IdleClosingTcpServer;
class RequestHandler;

// Qt's HTTP server in front of the request handling: each parsed HTTP
// request becomes a Request, and its Reply is written back at once.
class HttpBinding : public QAbstractHttpServer {
public:
    HttpBinding(RequestHandler& handler, int connectionIdleMs, QObject* parent = nullptr);

    // false, with the reason in error, when the address or port cannot be had.
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    // The port listened on; 0 before listen succeeded.
    quint16 port() const;
    int openConnections() const;
    // Adds where requests arrive; nothing before listen succeeded.
    void addDescriptors(std::vector<int>& fds) const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    RequestHandler& handler_;
    int connectionIdleMs_;
    IdleClosingTcpServer* tcp_ = nullptr;
};

}  // namespace alpaca
