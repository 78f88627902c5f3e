#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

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
// XML, or an element too long to be a request, the reader starts anew with
// the next chunk.
class WireReader {
public:
    // The longest element taken, bytes; a focuser request is a few hundred.
    static constexpr qsizetype kMaxElementBytes = 64 * 1024;

    WireReader();
    Parsed feed(const QByteArray& bytes);

private:
    void restart();
    void take(Parsed& parsed);
    void startElement();
    void endElement(Parsed& parsed);

    QXmlStreamReader xml_;
    int depth_ = 0;
    Incoming current_;
    QString memberName_;
    QString memberText_;
    qsizetype bytesInElement_ = 0;
};

}  // namespace indi
