#include "indi/WireReader.h"

namespace indi {

namespace {

// The element the stream is read inside; never sent by a client.
const QByteArray kStreamRoot = "<indi-stream>";

// Depths below the stream root: a request, and one of its members.
constexpr int kRequestDepth = 2;
constexpr int kMemberDepth = 3;

}  // namespace

WireReader::WireReader() {
    restart();
}

void WireReader::restart() {
    xml_.clear();
    xml_.addData(kStreamRoot);
    depth_ = 0;
    current_ = {};
    bytesInElement_ = 0;
}

Parsed WireReader::feed(const QByteArray& bytes) {
    Parsed parsed;
    bytesInElement_ += bytes.size();
    xml_.addData(bytes);
    take(parsed);
    if (xml_.hasError() && xml_.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        parsed.errors << "INDI input not understood (" + xml_.errorString() + "), dropped";
        restart();
    } else if (depth_ >= kRequestDepth && bytesInElement_ > kMaxElementBytes) {
        parsed.errors << QString("An INDI element longer than %1 bytes, dropped").arg(kMaxElementBytes);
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
        bytesInElement_ = 0;
    }
}

}  // namespace indi
