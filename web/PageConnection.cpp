// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageConnection.h"

#include <QTcpSocket>

#include <utility>

namespace web {

namespace {

constexpr int kLingerMs = 1'000;  // how long a closing socket may take to hand over its last bytes

}  // namespace

QHostAddress PageConnection::plainAddress(const QHostAddress& address) {
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : address;
}

PageConnection::PageConnection(QTcpSocket* socket, qsizetype maxMessageBytes, Hooks hooks, QObject* parent)
    : QObject(parent), socket_(socket), hooks_(std::move(hooks)), peer_(plainAddress(socket->peerAddress())),
      frames_(maxMessageBytes) {
    socket_->setParent(this);
    heard_.start();
    connect(socket_, &QTcpSocket::readyRead, this, &PageConnection::received);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (ending()) return finishLater();
        end(0, {});
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] { end(0, {}); });
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (!ending()) return end(0, {});
        socket_->abort();
        finishLater();
    });
    deadline_.start(kHandshakeMs);
}

PageConnection::~PageConnection() {
    socket_->disconnect(this);
    socket_->abort();
}

int PageConnection::descriptor() const {
    return ending() ? -1 : int(socket_->socketDescriptor());
}

void PageConnection::received() {
    if (ending()) return;
    heard_.restart();
    const QByteArray bytes = socket_->readAll();
    if (state_ == State::Open) return takeFrames(bytes);
    head_ += bytes;
    takeHandshake();
}

void PageConnection::takeHandshake() {
    const Handshake answer = answerHandshake(head_, hooks_.allowed);
    if (answer.outcome == Handshake::Outcome::Incomplete) return;
    write(answer.response);
    if (answer.outcome == Handshake::Outcome::Refuse) return end(0, {});
    deadline_.stop();
    state_ = State::Open;
    const QByteArray rest = std::exchange(head_, {}).mid(answer.headBytes);
    hooks_.opened(*this);
    if (!rest.isEmpty() && !ending()) takeFrames(rest);
}

void PageConnection::takeFrames(QByteArrayView bytes) {
    for (const FrameReader::Event& event : frames_.take(bytes)) {
        switch (event.kind) {
        case FrameReader::Event::Kind::Text:
            inbox_.push_back(event.payload);
            deliverLater();
            break;
        case FrameReader::Event::Kind::Ping: write(pongFrame(event.payload)); break;
        case FrameReader::Event::Kind::Close: end(event.code, {}); break;
        case FrameReader::Event::Kind::Fault: end(event.code, event.payload); break;
        }
    }
}

void PageConnection::sendText(const QByteArray& utf8) {
    if (isOpen()) write(textFrame(utf8));
}

// Out now: inside a wait for the controller no event loop writes it. A
// failure only marks the connection ending; it goes from the event loop.
void PageConnection::write(const QByteArray& bytes) {
    socket_->write(bytes);
    socket_->flush();
}

// The socket is only closed here: the page hears of it, and the connection
// goes, from the event loop.
void PageConnection::end(quint16 code, const QByteArray& reason) {
    if (ending()) return;
    const bool wasOpen = isOpen();
    state_ = State::Ending;
    if (wasOpen && code != 0 && socket_->state() == QAbstractSocket::ConnectedState) write(closeFrame(code, reason));
    deadline_.start(kLingerMs);
    socket_->disconnectFromHost();
    if (wasOpen)
        deliverLater();
    else
        finishLater();
}

// Runs step once from the event loop, however often it is asked for meanwhile.
void PageConnection::later(bool& posted, void (PageConnection::*step)()) {
    if (std::exchange(posted, true)) return;
    QMetaObject::invokeMethod(
        this, [this, step] { (this->*step)(); }, Qt::QueuedConnection);
}

void PageConnection::deliverLater() {
    later(deliveryPosted_, &PageConnection::deliver);
}

// What the page sent before it went is still handed on, then its going.
// A message may run a dialog: the page's next messages, and its going,
// are handed on meanwhile, from inside that dialog's wait.
void PageConnection::deliver() {
    deliveryPosted_ = false;
    while (!inbox_.empty()) {
        const QByteArray text = std::move(inbox_.front());
        inbox_.pop_front();
        ++inUse_;
        hooks_.message(*this, text);
        if (--inUse_ == 0 && ending()) finishLater();
    }
    if (ending() && !std::exchange(goneTold_, true)) {
        hooks_.gone(*this);
        finishLater();
    }
}

void PageConnection::finishLater() {
    later(finishPosted_, &PageConnection::finish);
}

// Each condition that holds it back posts it again when it lifts.
void PageConnection::finish() {
    finishPosted_ = false;
    if (inUse_ > 0 || !inbox_.empty() || deliveryPosted_) return;
    if (socket_->state() != QAbstractSocket::UnconnectedState) return;
    hooks_.finished(*this);
}

}  // namespace web
