// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace web {

// The opening handshake of a page's WebSocket, as a server answers it
// (RFC 6455, section 4.2): what came so far decides between waiting for
// more, upgrading and refusing. No network here.
struct Handshake {
    static constexpr qsizetype kMaxHeadBytes = 8 * 1024;  // a browser's head is well under 2 KiB

    enum class Outcome { Incomplete, Upgrade, Refuse };
    Outcome outcome = Outcome::Incomplete;
    // The bytes of the request's head; frames may follow them at once.
    qsizetype headBytes = 0;
    // What to write: 101 Switching Protocols, or the refusal with its reason.
    QByteArray response;
};

// Whether the socket may be opened: the Origin and Host headers as sent,
// empty when not sent.
using SocketAllowed = std::function<bool(const QString& origin, const QString& host)>;

Handshake answerHandshake(QByteArrayView received, const SocketAllowed& allowed);

// The Sec-WebSocket-Accept for a Sec-WebSocket-Key.
QByteArray acceptKey(QByteArrayView key);

}  // namespace web
