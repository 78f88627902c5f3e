// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/Request.h"

#include <QHash>

namespace alpaca {

namespace {

Reply plainText(int status, const QString& text) {
    return {status, QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8()};
}

}  // namespace

Reply badRequest(const QString& reason) {
    return plainText(400, reason);
}

Reply notFound(const QString& reason) {
    return plainText(404, reason);
}

Reply forbidden(const QString& reason) {
    return plainText(403, reason);
}

Reply payloadTooLarge(const QString& reason) {
    return plainText(413, reason);
}

Reply headersTooLarge(const QString& reason) {
    return plainText(431, reason);
}

Reply htmlPage(const QString& html) {
    return {200, QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8()};
}

QByteArray httpResponse(const Reply& reply, bool closing) {
    static const QHash<int, QByteArray> reasons{
        {200, "OK"},        {400, "Bad Request"},       {403, "Forbidden"},
        {404, "Not Found"}, {413, "Payload Too Large"}, {431, "Request Header Fields Too Large"}};
    return "HTTP/1.1 " + QByteArray::number(reply.httpStatus) + ' ' + reasons.value(reply.httpStatus, "Status") +
           "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
           (closing ? "\r\nConnection: close" : "") + "\r\n\r\n" + reply.body;
}

}  // namespace alpaca
