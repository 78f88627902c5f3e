// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Subscription.h"

#include <QHostAddress>
#include <QString>

#include <memory>

class DriverContext;
namespace alpaca {
class RequestHandler;
struct Reply;
struct Request;
}  // namespace alpaca

namespace web {

class PageHub;
class PageSocketServer;

// The hand box in a browser: the page at /handbox on the HTTP server, the
// pictures it shows, and its WebSocket server on a port of its own, whose
// number the page is given. While the controller is busy, page input is
// taken as it arrives (the gate decides what runs). It must go before the
// hub and the request handler.
class BrowserHandBox {
public:
    BrowserHandBox(DriverContext& ctx, PageHub& hub, alpaca::RequestHandler& http, quint16 httpPort);
    ~BrowserHandBox();
    BrowserHandBox(const BrowserHandBox&) = delete;
    BrowserHandBox& operator=(const BrowserHandBox&) = delete;

    // false, with the reason in error, when the WebSocket port cannot be had.
    bool start(const QHostAddress& address, quint16 port, QString* error);
    quint16 socketPort() const;

private:
    alpaca::Reply answer(const alpaca::Request& request) const;

    DriverContext& ctx_;
    PageHub& hub_;
    alpaca::RequestHandler& http_;
    std::unique_ptr<PageSocketServer> sockets_;
    Subscription clientInput_;
};

}  // namespace web
