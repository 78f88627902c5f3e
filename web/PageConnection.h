// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "web/SocketFrames.h"
#include "web/SocketHandshake.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

class QTcpSocket;

namespace web {

// One page's WebSocket over its TCP connection: the handshake within
// kHandshakeMs, then its messages in and out.
//
// Nothing of it ends inside a handler that uses it: its messages are
// handed on from the event loop, never from inside the socket's own
// signals, and whatever closes it (the page, a fault, the server), the
// page is told gone from the event loop, and the connection and its socket
// go once every handler of its messages has returned.
class PageConnection : public QObject {
public:
    static constexpr int kHandshakeMs = 2'000;  // a browser needs milliseconds, even on a phone

    struct Hooks {
        SocketAllowed allowed;
        // The handshake is done: the page is open.
        std::function<void(PageConnection&)> opened;
        std::function<void(PageConnection&, const QByteArray& text)> message;
        // The page is gone (told only of an opened page, once).
        std::function<void(PageConnection&)> gone;
        // Nothing uses the connection any more: it may be deleted.
        std::function<void(PageConnection&)> finished;
    };

    // Takes the socket, which it owns from now on.
    PageConnection(QTcpSocket* socket, qsizetype maxMessageBytes, Hooks hooks, QObject* parent = nullptr);
    ~PageConnection() override;

    void sendText(const QByteArray& utf8);
    // Closes it with a close frame of code and reason when the page is open.
    void end(quint16 code, const QByteArray& reason);

    bool isOpen() const { return state_ == State::Open; }
    bool ending() const { return state_ == State::Ending; }
    // Milliseconds since anything came from the page.
    qint64 silentMs() const { return heard_.elapsed(); }
    QHostAddress peer() const { return peer_; }
    // Where its input arrives; -1 once it ends.
    int descriptor() const;
    // An IPv4 address as such, also when it came as IPv6.
    static QHostAddress plainAddress(const QHostAddress& address);

private:
    enum class State { Handshake, Open, Ending };

    void received();
    void takeHandshake();
    void takeFrames(QByteArrayView bytes);
    void later(bool& posted, void (PageConnection::*step)());
    void deliverLater();
    void deliver();
    void finishLater();
    void finish();
    void write(const QByteArray& bytes);

    QTcpSocket* socket_;
    Hooks hooks_;
    QHostAddress peer_;
    State state_ = State::Handshake;
    QByteArray head_;
    FrameReader frames_;
    std::deque<QByteArray> inbox_;
    bool deliveryPosted_ = false;
    bool goneTold_ = false;
    bool finishPosted_ = false;
    // Handlers of its messages under way (a dialog a message opened runs
    // inside one).
    int inUse_ = 0;
    QElapsedTimer heard_;
    // The handshake's time, then the closing's.
    QTimer deadline_;
};

}  // namespace web
