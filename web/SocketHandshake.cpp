// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/SocketHandshake.h"

#include <QCryptographicHash>
#include <QList>

namespace web {

namespace {

// RFC 6455, section 1.3.
constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr qsizetype kKeyBytes = 16;  // a Sec-WebSocket-Key is 16 bytes in base64

struct Head {
    QByteArray requestLine;
    QList<std::pair<QByteArray, QByteArray>> headers;  // names in lower case

    QByteArray value(QByteArrayView name) const {
        for (const auto& [key, value] : headers)
            if (key == name) return value;
        return {};
    }
    // Whether a comma-separated header holds the token, in any case.
    bool lists(QByteArrayView name, QByteArrayView token) const {
        for (const QByteArray& item : value(name).split(','))
            if (item.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
        return false;
    }
};

Head parse(QByteArrayView head) {
    Head parsed;
    const QList<QByteArray> lines = head.toByteArray().split('\n');
    parsed.requestLine = lines.value(0).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) continue;
        parsed.headers.append({lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
    }
    return parsed;
}

QByteArray refusal(QByteArrayView status, QByteArrayView reason, QByteArrayView extraHeader = {}) {
    return "HTTP/1.1 " + status.toByteArray() +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(reason.size()) +
           "\r\n" + extraHeader.toByteArray() + "Connection: close\r\n\r\n" + reason.toByteArray();
}

bool validKey(const QByteArray& key) {
    const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    return decoded && decoded.decoded.size() == kKeyBytes;
}

QByteArray answer(const Head& head, const SocketAllowed& allowed) {
    const QList<QByteArray> request = head.requestLine.split(' ');
    if (request.size() != 3 || request[0] != "GET" || !request[2].startsWith("HTTP/1.1"))
        return refusal("400 Bad Request", "The hand box socket takes an HTTP/1.1 GET");
    if (!head.lists("upgrade", "websocket") || !head.lists("connection", "upgrade"))
        return refusal("400 Bad Request", "The hand box socket is a WebSocket: it takes an upgrade only");
    if (head.value("sec-websocket-version") != "13")
        return refusal("426 Upgrade Required", "The hand box socket speaks WebSocket version 13",
                       "Sec-WebSocket-Version: 13\r\n");
    const QByteArray key = head.value("sec-websocket-key");
    if (!validKey(key)) return refusal("400 Bad Request", "The WebSocket key is not 16 bytes in base64");
    if (!allowed(QString::fromUtf8(head.value("origin")), QString::fromUtf8(head.value("host"))))
        return refusal("403 Forbidden", "Not this computer's page");
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
           acceptKey(key) + "\r\n\r\n";
}

}  // namespace

QByteArray acceptKey(QByteArrayView key) {
    return QCryptographicHash::hash(key.toByteArray() + kAcceptGuid, QCryptographicHash::Sha1).toBase64();
}

Handshake answerHandshake(QByteArrayView received, const SocketAllowed& allowed) {
    const qsizetype end = received.indexOf(QByteArrayView("\r\n\r\n"));
    const qsizetype headBytes = end < 0 ? received.size() : end + 4;
    if (headBytes > Handshake::kMaxHeadBytes)
        return {Handshake::Outcome::Refuse, headBytes,
                refusal("431 Request Header Fields Too Large", "The handshake's head is too long")};
    if (end < 0) return {};
    QByteArray response = answer(parse(received.first(end)), allowed);
    const bool upgraded = response.startsWith("HTTP/1.1 101");
    return {upgraded ? Handshake::Outcome::Upgrade : Handshake::Outcome::Refuse, headBytes, std::move(response)};
}

}  // namespace web
