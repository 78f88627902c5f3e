// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <optional>
#include <utility>
#include <vector>

namespace indi {

// One top-level element a client sent: its tag, the attributes that say
// what it is for, and its members' names and texts in order.
struct Incoming {
    QString tag;
    QString device;
    QString name;
    std::vector<std::pair<QString, QString>> members;

    // The member of a switch request that is On; empty when none is.
    QString chosen() const;
    std::optional<QString> member(const QString& memberName) const;
};

// What a chunk of input held: the complete elements, and what could not be read.
struct Parsed {
    std::vector<Incoming> elements;
    QStringList errors;
};

// Reads INDI's stream of top-level elements as it arrives, in chunks cut
// anywhere. QXmlStreamReader takes one document with one root element and
// ends it with "Extra content" at the second, so the stream is read as the
// children of a root element given at the start. After input that is not
// XML the reader starts anew at the next '<' after it, so that a request
// in the same chunk is still taken. Input that stays open longer than a
// request can be is given up: a request at kMaxElementBytes, anything
// else between requests (a comment, a CDATA section, a processing
// instruction, text) at kMaxOpenBytes, after which what followed its
// opener is read as requests. What is left of input given up is dropped
// up to the next start tag, also in later chunks.
class WireReader {
public:
    // The longest element taken, bytes; a focuser request is a few hundred.
    static constexpr qsizetype kMaxElementBytes = 64 * 1024;
    // The longest input left open between requests, bytes; a request's
    // start tag is well under one KiB.
    static constexpr qsizetype kMaxOpenBytes = 4 * 1024;

    WireReader();
    Parsed feed(const QByteArray& bytes);

private:
    void restart(const QByteArray& unread = {});
    void resumeAtStartTag(const QByteArray& text, qsizetype from);
    QByteArray givenAfter(qint64 characterOffset) const;
    QByteArray openInput() const { return givenAfter(settledEnd_); }
    void take(Parsed& parsed);
    void readPastBadInput(Parsed& parsed);
    void boundOpenInput(Parsed& parsed);
    void giveUpOpenInput(Parsed& parsed);
    void startElement();
    void endElement(Parsed& parsed);
    void settle();

    QXmlStreamReader xml_;
    int depth_ = 0;
    Incoming current_;
    QString memberName_;
    QString memberText_;
    // What was given to the reader since it last started, and where in it
    // (as the reader counts) the last request or other complete top-level
    // item ended.
    QByteArray given_;
    qint64 settledEnd_ = 0;
    // Input is dropped until a start tag comes; a '<' that ended the last
    // chunk is held, as it may begin one.
    bool seeking_ = false;
    QByteArray held_;
};

}  // namespace indi
