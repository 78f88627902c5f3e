// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/RequestSizeGuard.h"

#include <gtest/gtest.h>

#include <optional>

using alpaca::RequestSizeGuard;

namespace {

constexpr qsizetype kKiB = 1024;

QByteArray withLength(qsizetype length, const QByteArray& body = {}) {
    return "PUT /api/v1/focuser/0/move HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(length) +
           "\r\n\r\n" + body;
}

QByteArray chunkedHead() {
    return "POST /setup/v1/focuser/0/setup HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n";
}

QByteArray chunks(int count, qsizetype size) {
    QByteArray body;
    for (int i = 0; i < count; ++i) body += QByteArray::number(size, 16) + "\r\n" + QByteArray(size, 'x') + "\r\n";
    return body;
}

const QByteArray kGet = "GET /api/v1/focuser/0/position HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// The status the guard refuses the stream with, fed in pieces of this size;
// 0 when it lets the stream through.
int refusalOf(const QByteArray& stream, qsizetype piece) {
    RequestSizeGuard guard;
    std::optional<alpaca::Reply> refusal;
    for (qsizetype at = 0; at < stream.size() && !refusal; at += piece)
        refusal = guard.take(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)));
    if (!refusal) return 0;
    EXPECT_TRUE(refusal->contentType.startsWith("text/plain"));
    EXPECT_FALSE(refusal->body.isEmpty());
    EXPECT_EQ(guard.take(kGet)->httpStatus, refusal->httpStatus) << "a refusal is final";
    return refusal->httpStatus;
}

TEST(RequestSizeGuard, RefusesWhatGoesPastItsBoundsRequestAfterRequest) {
    struct Case {
        const char* name;
        QByteArray stream;
        int refusal;
    };
    const Case cases[] = {
        {"requests with and without bodies", kGet + withLength(5, "abcde") + kGet, 0},
        {"a body of the bound", withLength(64 * kKiB, QByteArray(64 * kKiB, 'x')) + kGet, 0},
        {"a body without line ends is no request line", withLength(60'000, QByteArray(60'000, 'x')) + kGet, 0},
        {"a body one byte over the bound", kGet + withLength(64 * kKiB + 1), 413},
        {"a length past any number", "PUT / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n", 413},
        {"a length over the bound beside chunks",
         "PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n"
         "Content-Length: 1000000\r\n\r\n0\r\n\r\n",
         413},
        {"a length that is no number", "PUT / HTTP/1.1\r\nContent-Length: 12abc\r\n\r\n", 400},
        {"chunks within the bound, trailers, then a request",
         chunkedHead() + chunks(10, 1000) + "0\r\nX-Checksum: 1\r\n\r\n" + kGet, 0},
        {"chunks growing past the bound", chunkedHead() + chunks(17, 4 * kKiB), 413},
        {"one chunk announced past the bound", chunkedHead() + "10001\r\n", 413},
        {"a chunk size that is no number", chunkedHead() + "zz\r\n", 400},
        {"a chunk longer than its size", chunkedHead() + "2\r\nabc\r\n", 400},
        {"empty lines before a request", "\r\n\r\n" + kGet, 0},
        {"a request line over 8 KiB", "GET /" + QByteArray(8 * kKiB, 'a') + " HTTP/1.1\r\n\r\n", 400},
        {"headers over 32 KiB", "GET / HTTP/1.1\r\n" + QByteArray("X-Filler: ") + QByteArray(32 * kKiB, 'a'), 431},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusalOf(c.stream, c.stream.size()), c.refusal) << c.name << ", in one piece";
        EXPECT_EQ(refusalOf(c.stream, 1), c.refusal) << c.name << ", byte by byte";
    }
}

}  // namespace
