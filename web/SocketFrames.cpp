// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/SocketFrames.h"

#include <QStringDecoder>
#include <QtEndian>

namespace web {

namespace {

enum Opcode : quint8 { Continuation = 0x0, Text = 0x1, Binary = 0x2, Close = 0x8, Ping = 0x9, Pong = 0xA };

constexpr quint8 kFin = 0x80;
constexpr quint8 kReserved = 0x70;
constexpr quint8 kMasked = 0x80;
constexpr qsizetype kMaxControlPayload = 125;

bool isControl(quint8 opcode) {
    return opcode & 0x8;
}

bool validText(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder(bytes);
    return !decoder.hasError();
}

// The codes a peer may send (RFC 6455, section 7.4).
bool validCloseCode(quint16 code) {
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

QByteArray frame(quint8 opcode, QByteArrayView payload) {
    QByteArray bytes;
    bytes.append(char(kFin | opcode));
    if (payload.size() < 126) {
        bytes.append(char(payload.size()));
    } else if (payload.size() <= 0xFFFF) {
        bytes.append(char(126));
        bytes.append(char(payload.size() >> 8)).append(char(payload.size() & 0xFF));
    } else {
        bytes.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8) bytes.append(char((quint64(payload.size()) >> shift) & 0xFF));
    }
    return bytes + payload.toByteArray();
}

}  // namespace

std::vector<FrameReader::Event> FrameReader::take(QByteArrayView bytes) {
    std::vector<Event> events;
    if (ended_) return events;
    buffer_.append(bytes);
    for (;;) {
        Frame frame;
        Event faulty{Event::Kind::Fault, {}, 0};
        const Parse parsed = next(frame, faulty);
        if (parsed == Parse::Partial) return events;
        if (parsed == Parse::Fault) {
            fault(events, faulty.code, faulty.payload);
            return events;
        }
        onFrame(frame, events);
        if (ended_) return events;
    }
}

// Takes one whole frame off the buffer; a length past the bound is a fault
// before its bytes have come.
FrameReader::Parse FrameReader::next(Frame& frame, Event& fault) {
    const auto failed = [&fault](quint16 code, const char* why) {
        fault.code = code;
        fault.payload = why;
        return Parse::Fault;
    };
    if (buffer_.size() < 2) return Parse::Partial;
    const auto* b = reinterpret_cast<const quint8*>(buffer_.constData());
    if (b[0] & kReserved) return failed(kProtocolError, "reserved bits set");
    if (!(b[1] & kMasked)) return failed(kProtocolError, "a client's frame must be masked");
    frame.fin = b[0] & kFin;
    frame.opcode = b[0] & 0x0F;
    quint64 length = b[1] & 0x7F;
    qsizetype at = 2;
    if (length == 126) {
        if (buffer_.size() < 4) return Parse::Partial;
        length = qFromBigEndian<quint16>(b + 2);
        at = 4;
    } else if (length == 127) {
        if (buffer_.size() < 10) return Parse::Partial;
        length = qFromBigEndian<quint64>(b + 2);
        at = 10;
    }
    if (isControl(frame.opcode) && (length > kMaxControlPayload || !frame.fin))
        return failed(kProtocolError, "a control frame must be whole and short");
    if (length > quint64(maxMessageBytes_ - (inMessage_ ? message_.size() : 0)))
        return failed(kTooBig, "the message is too long");
    if (buffer_.size() < at + 4 + qsizetype(length)) return Parse::Partial;
    const quint8* mask = b + at;
    frame.payload = buffer_.mid(at + 4, qsizetype(length));
    for (qsizetype i = 0; i < frame.payload.size(); ++i) frame.payload[i] = char(frame.payload[i] ^ mask[i % 4]);
    buffer_.remove(0, at + 4 + qsizetype(length));
    return Parse::Whole;
}

void FrameReader::onFrame(Frame& frame, std::vector<Event>& events) {
    switch (frame.opcode) {
    case Ping: events.push_back({Event::Kind::Ping, frame.payload}); return;
    case Pong: return;
    case Close: {
        if (frame.payload.size() == 1) return fault(events, kProtocolError, "a close's code is two bytes");
        const quint16 code = frame.payload.isEmpty() ? kNormal : qFromBigEndian<quint16>(frame.payload.constData());
        const QByteArray reason = frame.payload.mid(2);
        if (!validCloseCode(code) || !validText(reason)) return fault(events, kProtocolError, "not a valid close");
        events.push_back({Event::Kind::Close, reason, code});
        ended_ = true;
        return;
    }
    case Binary: return fault(events, kUnsupportedData, "the hand box takes text only");
    case Text:
        if (inMessage_) return fault(events, kProtocolError, "a new message inside a fragmented one");
        message_ = frame.payload;
        break;
    case Continuation:
        if (!inMessage_) return fault(events, kProtocolError, "a continuation of no message");
        message_ += frame.payload;
        break;
    default: return fault(events, kProtocolError, "an unknown opcode");
    }
    inMessage_ = !frame.fin;
    if (inMessage_) return;
    if (!validText(message_)) return fault(events, kInvalidText, "the text is not UTF-8");
    events.push_back({Event::Kind::Text, std::exchange(message_, {})});
}

void FrameReader::fault(std::vector<Event>& events, quint16 code, QByteArrayView why) {
    events.push_back({Event::Kind::Fault, why.toByteArray(), code});
    ended_ = true;
    buffer_.clear();
    message_.clear();
}

QByteArray textFrame(QByteArrayView utf8) {
    return frame(Text, utf8);
}

QByteArray pongFrame(QByteArrayView payload) {
    return frame(Pong, payload);
}

QByteArray closeFrame(quint16 code, QByteArrayView reason) {
    QByteArray payload(2, '\0');
    qToBigEndian<quint16>(code, payload.data());
    return frame(Close,
                 payload + reason.first(std::min<qsizetype>(reason.size(), kMaxControlPayload - 2)).toByteArray());
}

}  // namespace web
