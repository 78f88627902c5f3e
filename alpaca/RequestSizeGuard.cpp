// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/RequestSizeGuard.h"

#include <algorithm>
#include <limits>

namespace alpaca {

namespace {

constexpr qsizetype kKiB = 1024;
// A length with more digits might not fit in 64 bits; it is far past the bound anyway.
constexpr qsizetype kMaxLengthDigits = 18;

bool isBlank(QByteArrayView line) {
    return line.trimmed().isEmpty();
}

bool allDigits(QByteArrayView text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A Content-Length value; the largest length for one too long to count.
std::optional<qint64> lengthValue(QByteArrayView text) {
    if (!allDigits(text)) return std::nullopt;
    if (text.size() > kMaxLengthDigits) return std::numeric_limits<qint64>::max();
    return text.toByteArray().toLongLong();
}

Reply bodyTooLarge() {
    return payloadTooLarge(QString("The request body is over %1 KiB").arg(RequestSizeGuard::kMaxBody / kKiB));
}

}  // namespace

std::optional<Reply> RequestSizeGuard::take(QByteArrayView bytes) {
    while (!bytes.isEmpty() && !refusal_) {
        const bool inData = part_ == Part::Body || part_ == Part::ChunkData;
        bytes = bytes.sliced(inData ? takeBody(bytes) : takeLine(bytes));
    }
    return refusal_;
}

// Takes bytes up to and including the next line end; the line is looked at
// once it has ended.
qsizetype RequestSizeGuard::takeLine(QByteArrayView bytes) {
    const qsizetype end = bytes.indexOf('\n');
    const qsizetype used = end < 0 ? bytes.size() : end + 1;
    partBytes_ += used;
    if (partBytes_ > partBound()) {
        refuse(tooLong());
        return used;
    }
    line_.append(bytes.first(used));
    if (end >= 0) {
        lineEnded();
        line_.clear();
    }
    return used;
}

qsizetype RequestSizeGuard::takeBody(QByteArrayView bytes) {
    const qsizetype used = std::min(bytes.size(), bodyLeft_);
    bodyLeft_ -= used;
    partBytes_ += used;
    if (bodyLeft_ == 0) {
        if (part_ == Part::Body)
            startRequest();
        else
            part_ = Part::ChunkEnd;
    }
    return used;
}

qsizetype RequestSizeGuard::partBound() const {
    switch (part_) {
    case Part::RequestLine: return kMaxRequestLine;
    case Part::Headers: return kMaxHeaders;
    default: return kMaxBody;
    }
}

Reply RequestSizeGuard::tooLong() const {
    switch (part_) {
    case Part::RequestLine: return badRequest(QString("The request line is over %1 KiB").arg(kMaxRequestLine / kKiB));
    case Part::Headers: return headersTooLarge(QString("The request headers are over %1 KiB").arg(kMaxHeaders / kKiB));
    default: return bodyTooLarge();
    }
}

void RequestSizeGuard::lineEnded() {
    switch (part_) {
    case Part::RequestLine: return requestLineEnded();
    case Part::Headers: return isBlank(line_) ? headersEnded() : headerEnded();
    case Part::ChunkSize: return chunkSizeEnded();
    case Part::ChunkEnd: return chunkEnded();
    case Part::Trailers: return trailerEnded();
    case Part::Body:
    case Part::ChunkData: return;
    }
}

// Empty lines before a request line are allowed, and do not count.
void RequestSizeGuard::requestLineEnded() {
    partBytes_ = 0;
    if (isBlank(line_)) return;
    part_ = Part::Headers;
    contentLength_ = 0;
    chunked_ = false;
}

void RequestSizeGuard::headerEnded() {
    const qsizetype colon = line_.indexOf(':');
    if (colon < 0) return;
    const QByteArray name = line_.first(colon).trimmed().toLower();
    const QByteArray value = line_.sliced(colon + 1).trimmed();
    if (name == "content-length") {
        const std::optional<qint64> length = lengthValue(value);
        if (!length) return refuse(badRequest("Content-Length is not a number"));
        contentLength_ = std::max(contentLength_, *length);
    } else if (name == "transfer-encoding") {
        chunked_ = value.toLower().contains("chunked");
    }
}

// A chunked body is framed by its chunks; a length over the bound is
// refused beside them too, whichever of the two the HTTP server would follow.
void RequestSizeGuard::headersEnded() {
    partBytes_ = 0;
    if (contentLength_ > kMaxBody) {
        refuse(bodyTooLarge());
    } else if (chunked_) {
        part_ = Part::ChunkSize;
    } else if (contentLength_ > 0) {
        part_ = Part::Body;
        bodyLeft_ = qsizetype(contentLength_);
    } else {
        startRequest();
    }
}

void RequestSizeGuard::chunkSizeEnded() {
    const qsizetype extensions = line_.indexOf(';');
    const QByteArray digits = (extensions < 0 ? line_ : line_.first(extensions)).trimmed();
    bool isNumber = false;
    const qulonglong size = digits.toULongLong(&isNumber, 16);
    if (!isNumber || digits.startsWith('+') || digits.startsWith('-'))
        return refuse(badRequest("A chunk size is not a hexadecimal number"));
    if (size == 0) {
        part_ = Part::Trailers;
    } else if (size > qulonglong(kMaxBody - partBytes_)) {
        refuse(bodyTooLarge());
    } else {
        part_ = Part::ChunkData;
        bodyLeft_ = qsizetype(size);
    }
}

void RequestSizeGuard::chunkEnded() {
    if (!isBlank(line_)) return refuse(badRequest("A chunk's data runs past its size"));
    part_ = Part::ChunkSize;
}

void RequestSizeGuard::trailerEnded() {
    if (isBlank(line_)) startRequest();
}

void RequestSizeGuard::startRequest() {
    part_ = Part::RequestLine;
    partBytes_ = 0;
}

void RequestSizeGuard::refuse(Reply refusal) {
    refusal_ = std::move(refusal);
}

}  // namespace alpaca
