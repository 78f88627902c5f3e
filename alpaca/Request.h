// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace alpaca {

// Decoded name/value pairs, in the order they came, names as sent.
using Parameters = QList<QPair<QString, QString>>;

// One HTTP request as the Alpaca handling sees it, apart from any socket.
struct Request {
    QString method;  // "GET", "PUT", ...
    QString path;    // decoded, e.g. "/api/v1/focuser/0/position"
    Parameters query;
    Parameters form;  // the application/x-www-form-urlencoded body of a PUT or POST
    // Headers that tell where a request comes from; empty when not sent.
    struct Sender {
        QString host;
        QString origin;
        QString referer;
    } sender = {};
};

struct Reply {
    int httpStatus = 200;
    QByteArray contentType;
    QByteArray body;

    // Answered later, through the request's send.
    static Reply later() { return {0, {}, {}}; }
    bool isLater() const { return httpStatus == 0; }
};

// Where a request's reply goes; a request answered later keeps it.
using Send = std::function<void(const Reply&)>;

// HTTP 400 with a plain-text reason: a malformed request or an unknown device.
Reply badRequest(const QString& reason);
// HTTP 404 with a plain-text reason: a path outside the Alpaca APIs and pages.
Reply notFound(const QString& reason);
// HTTP 403 with a plain-text reason: a request the driver will not take from its sender.
Reply forbidden(const QString& reason);
// HTTP 413 with a plain-text reason: a request body over the driver's bound.
Reply payloadTooLarge(const QString& reason);
// HTTP 431 with a plain-text reason: a header block over the driver's bound.
Reply headersTooLarge(const QString& reason);
Reply htmlPage(const QString& html);

// The reply as HTTP/1.1 bytes, for answers written to the socket past Qt's
// responder; closing adds "Connection: close".
QByteArray httpResponse(const Reply& reply, bool closing);

}  // namespace alpaca
