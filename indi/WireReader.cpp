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

// Depths below the stream root: a request, and one of its members.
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

}  // namespace

WireReader::WireReader() {
    restart();
}

void WireReader::restart(const QByteArray& unread) {
    xml_.clear();
    xml_.addData(kStreamRoot);
    xml_.addData(unread);
    given_ = unread;
    requestsEnd_ = kStreamRoot.size();
    depth_ = 0;
    current_ = {};
}

// The input after a point the reader has got to.
QByteArray WireReader::givenAfter(qint64 characterOffset) const {
    return given_.mid(byteOfCharacter(given_, characterOffset - kStreamRoot.size()));
}

Parsed WireReader::feed(const QByteArray& bytes) {
    Parsed parsed;
    given_ += bytes;
    xml_.addData(bytes);
    take(parsed);
    while (unreadable(xml_)) {
        parsed.errors << "INDI input not understood (" + xml_.errorString() + "), dropped";
        // From the next '<': at the bad input's end, or past its start.
        const QByteArray rest = givenAfter(xml_.characterOffset());
        const qsizetype next = rest.indexOf('<', rest.size() < given_.size() ? 0 : 1);
        restart(next < 0 ? QByteArray() : rest.mid(next));
        take(parsed);
    }
    // The requests read are let go; what is kept is at most the one still
    // coming, read again from its start with the next input.
    if (requestsEnd_ > kStreamRoot.size()) restart(givenAfter(requestsEnd_));
    if (given_.size() > kMaxElementBytes) {
        parsed.errors << QString("INDI input open for more than %1 bytes, dropped").arg(kMaxElementBytes);
        restart();
    }
    return parsed;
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
            break;
        case QXmlStreamReader::Invalid:
            return;
        default:
            break;
        }
    }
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
        requestsEnd_ = xml_.characterOffset();
    }
}

}  // namespace indi
