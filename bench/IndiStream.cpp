// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/IndiStream.h"

#include <QRegularExpression>

namespace indi_stream {

namespace {

// The end of the tag that starts at `at` (its '>'), quotes respected; -1
// when it has not all arrived.
qsizetype tagEnd(const QByteArray& buffer, qsizetype at) {
    char quote = 0;
    for (qsizetype i = at + 1; i < buffer.size(); ++i) {
        const char c = buffer[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return -1;
}

}  // namespace

QByteArray Element::tag() const {
    static const QRegularExpression name("^<([A-Za-z]\\w*)");
    return name.match(QString::fromUtf8(text)).captured(1).toUtf8();
}

QByteArray Element::attribute(const QByteArray& name) const {
    const QByteArray head = text.left(tagEnd(text, 0) + 1);
    const QRegularExpression value("\\s" + QRegularExpression::escape(QString::fromUtf8(name)) +
                                   "\\s*=\\s*(['\"])(.*?)\\1");
    return value.match(QString::fromUtf8(head)).captured(2).toUtf8();
}

QList<Element> takeWhole(QByteArray& buffer) {
    QList<Element> whole;
    qsizetype taken = 0;  // everything before it is in `whole`, or between elements
    qsizetype start = -1;
    int depth = 0;
    for (qsizetype at = buffer.indexOf('<'); at >= 0; at = buffer.indexOf('<', at + 1)) {
        const qsizetype end = tagEnd(buffer, at);
        if (end < 0) break;
        const bool declaration = buffer.at(at + 1) == '?';
        const bool closing = buffer.at(at + 1) == '/';
        const bool empty = buffer.at(end - 1) == '/';
        if (declaration) {
            if (depth == 0) taken = end + 1;
        } else if (closing || empty) {
            if (!closing && depth == 0) start = at;
            if (closing) --depth;
            if (depth == 0) {
                whole.push_back({buffer.mid(start, end + 1 - start)});
                taken = end + 1;
            }
        } else {
            if (depth++ == 0) start = at;
        }
        at = end;
    }
    buffer.remove(0, taken);
    if (buffer.trimmed().isEmpty()) buffer.clear();
    return whole;
}

}  // namespace indi_stream
