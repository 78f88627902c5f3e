// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "alpaca/Request.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace alpaca {

// Follows the HTTP/1.1 requests of one connection as their bytes arrive and
// tells when one goes past a bound. Qt's HTTP server (6.4) keeps a whole
// request in memory, however large, before anything else sees it; this is
// what looks first. It only finds where each request line, header block and
// body ends: what a request says is the HTTP server's to read.
class RequestSizeGuard {
public:
    static constexpr qsizetype kMaxRequestLine = 8 * 1024;  // bytes, its line end included
    static constexpr qsizetype kMaxHeaders = 32 * 1024;     // bytes of the header block
    // Bytes of a body; a chunked body counts as sent, its chunk framing and
    // trailers included, so that framing alone cannot outgrow the bound.
    static constexpr qsizetype kMaxBody = 64 * 1024;

    // Takes the connection's next bytes. Once a bound is passed or the
    // framing cannot be read: the plain-text refusal to answer with, the
    // same for every later call.
    std::optional<Reply> take(QByteArrayView bytes);

private:
    enum class Part { RequestLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };

    qsizetype takeLine(QByteArrayView bytes);
    qsizetype takeBody(QByteArrayView bytes);
    qsizetype partBound() const;
    Reply tooLong() const;
    void lineEnded();
    void requestLineEnded();
    void headerEnded();
    void headersEnded();
    void chunkSizeEnded();
    void chunkEnded();
    void trailerEnded();
    void startRequest();
    void refuse(Reply refusal);

    Part part_ = Part::RequestLine;
    QByteArray line_;           // the line being read, up to its part's bound
    qsizetype partBytes_ = 0;   // of the request line, the header block or the body so far
    qsizetype bodyLeft_ = 0;    // of a body with a length, or of a chunk's data
    qint64 contentLength_ = 0;  // the largest length announced
    bool chunked_ = false;
    std::optional<Reply> refusal_;
};

}  // namespace alpaca
