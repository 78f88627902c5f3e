// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace web {

// The frames of a page's WebSocket after the handshake, as the server side
// reads and writes them (RFC 6455, section 5). No network here.
//
// A client's frames must be masked; a frame that breaks the protocol, a
// message past the bound, text that is not UTF-8 or a binary message (the
// pages send none) ends the reading with the close code to answer.
class FrameReader {
public:
    // Close codes (RFC 6455, section 7.4.1).
    static constexpr quint16 kNormal = 1000;
    static constexpr quint16 kGoingAway = 1001;
    static constexpr quint16 kProtocolError = 1002;
    static constexpr quint16 kUnsupportedData = 1003;
    static constexpr quint16 kInvalidText = 1007;
    static constexpr quint16 kPolicyViolated = 1008;
    static constexpr quint16 kTooBig = 1009;

    struct Event {
        enum class Kind { Text, Ping, Close, Fault };
        Kind kind;
        QByteArray payload;  // the text, the ping's data, or the close's reason
        quint16 code = 0;    // a close's code as sent (kNormal when it sent none), or a fault's to answer
    };

    explicit FrameReader(qsizetype maxMessageBytes) : maxMessageBytes_(maxMessageBytes) {}

    // Takes the bytes that arrived: the events of the frames they complete,
    // in order. After a Close or a Fault nothing more is read.
    std::vector<Event> take(QByteArrayView bytes);

private:
    struct Frame {
        bool fin = false;
        quint8 opcode = 0;
        QByteArray payload;
    };
    enum class Parse { Whole, Partial, Fault };
    Parse next(Frame& frame, Event& fault);
    void onFrame(Frame& frame, std::vector<Event>& events);
    void fault(std::vector<Event>& events, quint16 code, QByteArrayView why);

    const qsizetype maxMessageBytes_;
    QByteArray buffer_;
    // A text message arriving in fragments.
    bool inMessage_ = false;
    QByteArray message_;
    bool ended_ = false;
};

// What the server sends: never masked.
QByteArray textFrame(QByteArrayView utf8);
QByteArray pongFrame(QByteArrayView payload);
QByteArray closeFrame(quint16 code, QByteArrayView reason = {});

}  // namespace web
