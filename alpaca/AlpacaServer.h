// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Subscription.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class DriverContext;

namespace alpaca {

class DiscoveryResponder;
class HttpBinding;
class RequestHandler;

struct ServerOptions {
    // 127.0.0.1 keeps the driver to this computer; any other address opens it
    // to the network, discovery broadcasts included.
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 11111;  // 0: the system picks one
    bool discovery = true;
    quint16 discoveryPort = 32227;  // 0: the system picks one
    // A keep-alive connection without traffic this long is closed, ms.
    int connectionIdleMs = 30'000;
};

// The ASCOM Alpaca server of the driver, on the main thread: the device API
// of focuser 0, the management API, the setup page and the discovery
// responder. It must go before the DriverContext it serves.
class AlpacaServer : public QObject {
public:
    explicit AlpacaServer(DriverContext& ctx, ServerOptions options = {}, QObject* parent = nullptr);
    ~AlpacaServer() override;

    // false, with the reason in error, when the HTTP port cannot be had. A
    // discovery port that cannot be had only adds a warning.
    bool start(QString* error);
    // The HTTP port listened on; 0 before start() succeeded.
    quint16 port() const;
    // The discovery port listened on; 0 when discovery is not running.
    quint16 discoveryPort() const;
    // What did not work but left the server running, one line each.
    const QStringList& warnings() const { return warnings_; }
    int openConnections() const;

    RequestHandler& handler() { return *handler_; }

private:
    // Declared so the sockets go before the handler: no request arrives
    // while the clients are being released.
    DriverContext& ctx_;
    ServerOptions options_;
    std::unique_ptr<RequestHandler> handler_;
    std::unique_ptr<HttpBinding> http_;
    std::unique_ptr<DiscoveryResponder> discovery_;
    int idleClientSweep_ = -1;
    Subscription clientInput_;
    QStringList warnings_;
};

}  // namespace alpaca
