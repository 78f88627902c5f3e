// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/WireReader.h"

namespace indi {

QString Incoming::chosen() const {
    for (const auto& [memberName, value] : members)
        if (value.compare(QLatin1String("On"), Qt::CaseInsensitive) == 0) return memberName;
    return {};
}

std::optional<QString> Incoming::member(const QString& memberName) const {
    for (const auto& [name, value] : members)
        if (name == memberName) return value;
    return std::nullopt;
}

namespace {

// The element the stream is read inside; never sent by a client.
const QByteArray kStreamRoot = "<indi-stream>";

// Depths below the stream root: between requests, a request, and one of its members.
constexpr int kTopDepth = 1;
constexpr int kRequestDepth = 2;
constexpr int kMemberDepth = 3;

// Where the character of the given number starts in UTF-8 text, counted as
// QString counts (a character beyond the basic plane is two).
qsizetype byteOfCharacter(const QByteArray& utf8, qint64 characters) {
    qsizetype byte = 0;
    for (qint64 counted = 0; byte < utf8.size() && counted < characters; ++byte) {
        const auto c = static_cast<unsigned char>(utf8[byte]);
        if ((c & 0xC0) != 0x80) counted += c >= 0xF0 ? 2 : 1;
    }
    while (byte < utf8.size() && (static_cast<unsigned char>(utf8[byte]) & 0xC0) == 0x80) ++byte;
    return byte;
}

bool unreadable(const QXmlStreamReader& xml) {
    return xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError;
}

// Where the next start tag in text begins, at or after from: a '<' and a
// letter, as every INDI element's name begins; -1 when none does.
qsizetype startTagAt(const QByteArray& text, qsizetype from) {
    for (qsizetype at = text.indexOf('<', from); at >= 0 && at + 1 < text.size(); at = text.indexOf('<', at + 1)) {
        const char next = text[at + 1];
        if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) return at;
    }
    return -1;
}

QString openTooLong(qsizetype bound) {
    return QString("INDI input open for more than %1 bytes, dropped").arg(bound);
}

}  // namespace

WireReader::WireReader() {
    restart();
}

void WireReader::restart(const QByteArray& unread) {
    xml_.clear();
    xml_.addData(kStreamRoot);
    xml_.addData(unread);
    given_ = unread;
    settledEnd_ = kStreamRoot.size();
    depth_ = 0;
    current_ = {};
}

// From the first start tag in text at or after from; without one, input
// is dropped until one comes.
void WireReader::resumeAtStartTag(const QByteArray& text, qsizetype from) {
    const qsizetype at = startTagAt(text, from);
    seeking_ = at < 0;
    held_ = seeking_ && text.size() > from && text.endsWith('<') ? QByteArray("<") : QByteArray();
    restart(seeking_ ? QByteArray() : text.mid(at));
}

// The input after a point the reader has got to.
QByteArray WireReader::givenAfter(qint64 characterOffset) const {
    return given_.mid(byteOfCharacter(given_, characterOffset - kStreamRoot.size()));
}

Parsed WireReader::feed(const QByteArray& bytes) {
    Parsed parsed;
    if (seeking_) {
        resumeAtStartTag(held_ + bytes, 0);
        if (seeking_) return parsed;
    } else {
        given_ += bytes;
        xml_.addData(bytes);
    }
    take(parsed);
    readPastBadInput(parsed);
    boundOpenInput(parsed);
    return parsed;
}

void WireReader::readPastBadInput(Parsed& parsed) {
    while (unreadable(xml_)) {
        parsed.errors << "INDI input not understood (" + xml_.errorString() + "), dropped";
        // From the next '<': at the bad input's end, or past its start.
        const QByteArray rest = givenAfter(xml_.characterOffset());
        const qsizetype next = rest.indexOf('<', rest.size() < given_.size() ? 0 : 1);
        restart(next < 0 ? QByteArray() : rest.mid(next));
        take(parsed);
    }
}

// What was read is let go; what is kept is at most the request still
// coming, or what is open between requests, read again from its start
// with the next input.
void WireReader::boundOpenInput(Parsed& parsed) {
    if (depth_ <= kTopDepth && openInput().size() > kMaxOpenBytes) giveUpOpenInput(parsed);
    if (settledEnd_ > kStreamRoot.size()) restart(openInput());
    if (given_.size() > kMaxElementBytes) {
        parsed.errors << openTooLong(kMaxElementBytes);
        resumeAtStartTag({}, 0);
    }
}

// What followed the opener is read once more, as requests. What is still
// open between requests after that was inside what was given up and goes
// with it, unless it is a start tag still coming: no input is read more
// than twice.
void WireReader::giveUpOpenInput(Parsed& parsed) {
    const QByteArray open = openInput();
    if (open.trimmed().isEmpty()) return restart();
    parsed.errors << openTooLong(kMaxOpenBytes);
    resumeAtStartTag(open, open.indexOf('<') + 1);
    take(parsed);
    readPastBadInput(parsed);
    const QByteArray left = openInput().trimmed();
    if (depth_ <= kTopDepth && !left.isEmpty() && startTagAt(left, 0) != 0) resumeAtStartTag(left, left.size());
}

void WireReader::take(Parsed& parsed) {
    while (!xml_.atEnd()) {
        switch (xml_.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth_;
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            endElement(parsed);
            --depth_;
            break;
        case QXmlStreamReader::Characters:
            if (depth_ == kMemberDepth) memberText_ += xml_.text();
            // The reader ends plain text only past the '<' after it.
            if (xml_.isCDATA()) settle();
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::DTD: settle(); break;
        case QXmlStreamReader::Invalid: return;
        default: break;
        }
    }
}

// A complete item between requests is let go with them.
void WireReader::settle() {
    if (depth_ == kTopDepth) settledEnd_ = xml_.characterOffset();
}

void WireReader::startElement() {
    const QXmlStreamAttributes attributes = xml_.attributes();
    if (depth_ == kRequestDepth) {
        current_ = {};
        current_.tag = xml_.name().toString();
        current_.device = attributes.value("device").toString();
        current_.name = attributes.value("name").toString();
    } else if (depth_ == kMemberDepth) {
        memberName_ = attributes.value("name").toString();
        memberText_.clear();
    }
}

void WireReader::endElement(Parsed& parsed) {
    if (depth_ == kMemberDepth) {
        current_.members.emplace_back(memberName_, memberText_.trimmed());
    } else if (depth_ == kRequestDepth) {
        parsed.elements.push_back(std::move(current_));
        current_ = {};
        settledEnd_ = xml_.characterOffset();
    }
}

}  // namespace indi
