// SPDX-License-Identifier: GPL-3.0-or-later
// The pages' WebSocket as the server speaks it, without a network: the
// opening handshake and the frames (RFC 6455), each a table of cases.

#include "web/SocketFrames.h"
#include "web/SocketHandshake.h"

#include <gtest/gtest.h>

namespace {

using web::FrameReader;
using Kind = FrameReader::Event::Kind;

QByteArray head(const QByteArray& lines) {
    return lines + "\r\n";
}

const QByteArray kGood =
    "GET / HTTP/1.1\r\nHost: 127.0.0.1:40000\r\nUpgrade: websocket\r\n"
    "Connection: keep-alive, Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    "Sec-WebSocket-Version: 13\r\nOrigin: http://127.0.0.1:11111\r\n";

web::Handshake answer(const QByteArray& received) {
    return web::answerHandshake(received, [](const QString& origin, const QString& host) {
        return origin != "http://evil.example" && host != "evil.example";
    });
}

TEST(SocketHandshake, AWellFormedUpgradeIsAnsweredWithTheKeysAcceptAndFramesMayFollow) {
    const QByteArray request = head(kGood);
    const web::Handshake upgraded = answer(request + "\x81\x80");
    ASSERT_EQ(upgraded.outcome, web::Handshake::Outcome::Upgrade);
    EXPECT_EQ(upgraded.headBytes, request.size());
    EXPECT_TRUE(upgraded.response.startsWith("HTTP/1.1 101 Switching Protocols\r\n"));
    // The example of RFC 6455, section 1.3.
    EXPECT_TRUE(upgraded.response.contains("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"));
    EXPECT_EQ(answer(kGood).outcome, web::Handshake::Outcome::Incomplete) << "no blank line yet";
}

TEST(SocketHandshake, WhatIsNoWebSocketOfThisComputersPageIsRefusedWithItsReason) {
    struct Case {
        const char* what;
        QByteArray request;
        const char* status;
    };
    QByteArray noUpgrade = kGood;
    noUpgrade.replace("Upgrade: websocket\r\n", "");
    QByteArray oldVersion = kGood;
    oldVersion.replace("Version: 13", "Version: 8");
    QByteArray shortKey = kGood;
    shortKey.replace("dGhlIHNhbXBsZSBub25jZQ==", "c2hvcnQ=");
    QByteArray post = kGood;
    post.replace("GET /", "POST /");
    const std::vector<Case> cases{
        {"a POST", head(post), "400"},
        {"no upgrade", head(noUpgrade), "400"},
        {"another version", head(oldVersion), "426"},
        {"a short key", head(shortKey), "400"},
        {"another site's page",
         head(kGood + "Origin: http://evil.example\r\n").replace("Origin: http://127.0.0.1:11111\r\n", ""), "403"},
        {"another computer's name", head(QByteArray(kGood).replace("127.0.0.1:40000", "evil.example")), "403"},
        {"a head without end", QByteArray(web::Handshake::kMaxHeadBytes + 1, 'x'), "431"},
    };
    for (const Case& c : cases) {
        const web::Handshake refused = answer(c.request);
        EXPECT_EQ(refused.outcome, web::Handshake::Outcome::Refuse) << c.what;
        EXPECT_TRUE(refused.response.startsWith(QByteArray("HTTP/1.1 ") + c.status))
            << c.what << ": " << refused.response.left(40).toStdString();
        EXPECT_TRUE(refused.response.contains("Connection: close")) << c.what;
    }
    EXPECT_TRUE(answer(head(oldVersion)).response.contains("Sec-WebSocket-Version: 13\r\n"));
}

// A frame as a client sends it.
QByteArray clientFrame(quint8 opcode, const QByteArray& payload, bool fin = true, bool masked = true) {
    QByteArray frame;
    frame.append(char((fin ? 0x80 : 0) | opcode));
    const char mask = masked ? char(0x80) : char(0);
    if (payload.size() < 126) {
        frame.append(char(mask | payload.size()));
    } else {
        frame.append(char(mask | 126)).append(char(payload.size() >> 8)).append(char(payload.size() & 0xFF));
    }
    const QByteArray key = "\x12\x34\x56\x78";
    if (masked) frame += key;
    for (qsizetype i = 0; i < payload.size(); ++i) frame.append(masked ? char(payload[i] ^ key[i % 4]) : payload[i]);
    return frame;
}

QByteArray closePayload(quint16 code) {
    return QByteArray().append(char(code >> 8)).append(char(code & 0xFF));
}

TEST(SocketFrames, EachFrameOfAClientBecomesWhatItCarriesOrTheFaultThatEndsTheReading) {
    constexpr qsizetype kMax = 1000;
    struct Case {
        const char* what;
        QByteArray bytes;
        Kind kind;
        QByteArray payload;
        quint16 code;
    };
    const std::vector<Case> cases{
        {"text", clientFrame(0x1, "{\"type\":\"beat\"}"), Kind::Text, "{\"type\":\"beat\"}", 0},
        {"text in two fragments, a ping between",
         clientFrame(0x1, "ab", false) + clientFrame(0x9, "p") + clientFrame(0x0, "cd"), Kind::Ping, "p", 0},
        {"a long text", clientFrame(0x1, QByteArray(300, 'x')), Kind::Text, QByteArray(300, 'x'), 0},
        {"a close", clientFrame(0x8, closePayload(1001)), Kind::Close, {}, 1001},
        {"a close without a code", clientFrame(0x8, {}), Kind::Close, {}, FrameReader::kNormal},
        {"unmasked", clientFrame(0x1, "hi", true, false), Kind::Fault, {}, FrameReader::kProtocolError},
        {"binary", clientFrame(0x2, "\x01\x02"), Kind::Fault, {}, FrameReader::kUnsupportedData},
        {"not UTF-8", clientFrame(0x1, "\xC3\x28"), Kind::Fault, {}, FrameReader::kInvalidText},
        {"past the bound, before its bytes",
         clientFrame(0x1, QByteArray(kMax + 1, 'x')).left(8),
         Kind::Fault,
         {},
         FrameReader::kTooBig},
        {"reserved bits", QByteArray("\xC1\x80\0\0\0\0", 6), Kind::Fault, {}, FrameReader::kProtocolError},
        {"a fragmented ping", clientFrame(0x9, "p", false), Kind::Fault, {}, FrameReader::kProtocolError},
        {"a continuation of nothing", clientFrame(0x0, "x"), Kind::Fault, {}, FrameReader::kProtocolError},
        {"an unknown opcode", clientFrame(0x3, "x"), Kind::Fault, {}, FrameReader::kProtocolError},
        {"a close with a code not to be sent",
         clientFrame(0x8, closePayload(1005)),
         Kind::Fault,
         {},
         FrameReader::kProtocolError},
    };
    for (const Case& c : cases) {
        FrameReader reader(kMax);
        const std::vector<FrameReader::Event> events = reader.take(c.bytes);
        ASSERT_FALSE(events.empty()) << c.what;
        EXPECT_EQ(events.front().kind, c.kind) << c.what;
        if (c.kind != Kind::Fault) {
            EXPECT_EQ(events.front().payload, c.payload) << c.what;
        }
        EXPECT_EQ(events.front().code, c.code) << c.what;
        if (c.kind == Kind::Fault || c.kind == Kind::Close) {
            EXPECT_TRUE(reader.take(clientFrame(0x1, "more")).empty()) << c.what << ": read on after the end";
        }
    }
}

TEST(SocketFrames, FramesArrivingAByteAtATimeAreReadAsWhenTheyComeWhole) {
    const QByteArray bytes = clientFrame(0x1, "first", false) + clientFrame(0x0, " message") +
                             clientFrame(0x1, QByteArray(200, 'y')) + clientFrame(0x8, closePayload(1000));
    FrameReader reader(1000);
    std::vector<FrameReader::Event> events;
    for (char byte : bytes)
        for (FrameReader::Event& e : reader.take(QByteArray(1, byte))) events.push_back(std::move(e));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].payload, "first message");
    EXPECT_EQ(events[1].payload, QByteArray(200, 'y'));
    EXPECT_EQ(events[2].kind, Kind::Close);
}

TEST(SocketFrames, TheServersFramesAreUnmaskedWithTheLengthInItsShortestForm) {
    EXPECT_EQ(web::textFrame("hi"), QByteArray("\x81\x02hi"));
    const QByteArray longer = web::textFrame(QByteArray(300, 'z'));
    EXPECT_EQ(longer.left(4), QByteArray("\x81\x7E\x01\x2C"));
    EXPECT_EQ(longer.size(), 4 + 300);
    EXPECT_EQ(web::pongFrame("p"), QByteArray("\x8A\x01p"));
    EXPECT_EQ(web::closeFrame(1002, "bad"), QByteArray("\x88\x05\x03\xEA"
                                                       "bad"));
}

}  // namespace
