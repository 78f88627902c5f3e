// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/HttpBinding.h"

#include "alpaca/IdleClosingTcpServer.h"
#include "alpaca/LingeringClose.h"
#include "alpaca/Parameters.h"
#include "alpaca/RequestHandler.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace alpaca {

namespace {

QString methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    default: return "OTHER";
    }
}

Request toRequest(const QHttpServerRequest& http) {
    Request request;
    request.method = methodName(http.method());
    request.path = http.url().path(QUrl::FullyDecoded);
    request.query = parseUrlEncoded(http.url().query(QUrl::FullyEncoded).toUtf8());
    if (request.method == QLatin1String("PUT") || request.method == QLatin1String("POST"))
        request.form = parseUrlEncoded(http.body());
    request.sender = {QString::fromUtf8(http.value("Host")), QString::fromUtf8(http.value("Origin")),
                      QString::fromUtf8(http.value("Referer"))};
    return request;
}

// Two lengths for one body leave it open where the request ends, which a
// request smuggled behind it could use.
bool hasConflictingLengths(const QHttpServerRequest& http) {
    QByteArray length;
    for (const auto& [name, value] : http.headers()) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0) continue;
        if (!length.isNull() && value.trimmed() != length) return true;
        length = value.trimmed();
    }
    return false;
}

// A client that sends "Connection: close" reads until the server closes.
bool asksToClose(const QHttpServerRequest& http) {
    return http.value("Connection").toLower().contains("close");
}

void respond(QHttpServerResponder&& responder, const Reply& reply, bool closing) {
    const auto status = QHttpServerResponder::StatusCode(reply.httpStatus);
    if (closing)
        responder.write(reply.body, {{"Content-Type", reply.contentType}, {"Connection", "close"}}, status);
    else
        responder.write(reply.body, reply.contentType, status);
}

}  // namespace

HttpBinding::HttpBinding(RequestHandler& handler, int connectionIdleMs, QObject* parent)
    : QAbstractHttpServer(parent), handler_(handler), connectionIdleMs_(connectionIdleMs) {}

bool HttpBinding::listen(const QHostAddress& address, quint16 port, QString* error) {
    auto* tcp = new IdleClosingTcpServer(connectionIdleMs_, this);
    if (!tcp->listen(address, port)) {
        if (error)
            *error = "The Alpaca server cannot listen on " + address.toString() + " port " + QString::number(port) +
                     ": " + tcp->errorString();
        delete tcp;
        return false;
    }
    bind(tcp);
    tcp_ = tcp;
    return true;
}

quint16 HttpBinding::port() const {
    return tcp_ ? tcp_->serverPort() : 0;
}

int HttpBinding::openConnections() const {
    return tcp_ ? tcp_->openConnections() : 0;
}

void HttpBinding::addDescriptors(std::vector<int>& fds) const {
    if (tcp_) tcp_->addDescriptors(fds);
}

// Calls can let events run, and a client that hangs up meanwhile takes its
// socket and request with it. The reply is pushed to the system at once:
// the call may have ended the driver, and the event loop may not run again.
bool HttpBinding::handleRequest(const QHttpServerRequest& http, QTcpSocket* socket) {
    if (hasConflictingLengths(http)) {
        makeResponder(http, socket)
            .write("Two different Content-Length headers", "text/plain; charset=utf-8",
                   QHttpServerResponder::StatusCode::BadRequest);
        closeLingering(*socket);
        return true;
    }
    const QPointer<QTcpSocket> alive(socket);
    const QPointer<HttpBinding> self(this);
    auto inCall = std::make_shared<bool>(true);
    auto answered = std::make_shared<bool>(false);
    const bool closing = asksToClose(http);
    if (tcp_) tcp_->setAnswering(socket, true);
    handler_.serve(toRequest(http), [&http, alive, self, inCall, answered, closing](const Reply& reply) {
        *answered = true;
        if (!alive) return;
        if (*inCall) {
            respond(self->makeResponder(http, alive), reply, closing);
        } else {
            // Qt's responder lives only as long as the handling.
            alive->write(httpResponse(reply, closing));
            if (self && self->tcp_) self->tcp_->setAnswering(alive, false);
        }
        alive->flush();
        if (closing) alive->disconnectFromHost();
    });
    *inCall = false;
    if (alive && tcp_ && *answered) tcp_->setAnswering(socket, false);
    return true;
}

// Never reached: every request is handled above.
void HttpBinding::missingHandler(const QHttpServerRequest& http, QTcpSocket* socket) {
    makeResponder(http, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace alpaca
