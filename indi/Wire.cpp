// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/Wire.h"

#include <QDateTime>
#include <QXmlStreamWriter>

namespace indi::wire {

namespace {

const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::Text: return "Text";
    case Kind::Number: return "Number";
    case Kind::Switch: return "Switch";
    }
    return "Text";
}

// UTC, as INDI timestamps are.
QString timestamp() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// Control characters are not XML, and a line break in an attribute
// reaches a client as a space anyway.
QString printable(const QString& text) {
    QString clean = text;
    for (QChar& c : clean)
        if (c.unicode() < 0x20) c = u' ';
    return clean;
}

// Enough digits for any step count or temperature, and no exponent for them.
QString numberText(double value) {
    return QString::number(value, 'g', 15);
}

QString elementValue(const Vector& vector, const Element& e) {
    switch (vector.kind) {
    case Kind::Text: return printable(e.text);
    case Kind::Number: return numberText(e.value);
    case Kind::Switch: return e.on ? QStringLiteral("On") : QStringLiteral("Off");
    }
    return {};
}

enum class Members { Definitions, Values, ValuesAndLimits };

void writeLimits(QXmlStreamWriter& xml, const Element& e) {
    xml.writeAttribute("min", numberText(e.min));
    xml.writeAttribute("max", numberText(e.max));
    xml.writeAttribute("step", numberText(e.step));
}

void writeElements(QXmlStreamWriter& xml, const Vector& vector, Members members) {
    const QString tag = QString(members == Members::Definitions ? "def" : "one") + kindName(vector.kind);
    for (const Element& e : vector.elements) {
        xml.writeStartElement(tag);
        xml.writeAttribute("name", e.name);
        if (members == Members::Definitions) {
            xml.writeAttribute("label", e.label);
            if (vector.kind == Kind::Number) {
                xml.writeAttribute("format", e.format);
                writeLimits(xml, e);
            }
        } else if (members == Members::ValuesAndLimits && vector.kind == Kind::Number) {
            writeLimits(xml, e);
        }
        xml.writeCharacters(elementValue(vector, e));
        xml.writeEndElement();
    }
}

// Each call's document is one element with no declaration before it, so
// the calls can follow each other on one stream.
class Document {
public:
    explicit Document(const QString& tag) : xml_(&bytes_) { xml_.writeStartElement(tag); }
    QXmlStreamWriter& xml() { return xml_; }
    QByteArray finish() {
        xml_.writeEndElement();
        bytes_.append('\n');
        return bytes_;
    }

private:
    QByteArray bytes_;
    QXmlStreamWriter xml_;
};

}  // namespace

QString stateText(State state) {
    switch (state) {
    case State::Idle: return QStringLiteral("Idle");
    case State::Ok: return QStringLiteral("Ok");
    case State::Busy: return QStringLiteral("Busy");
    case State::Alert: return QStringLiteral("Alert");
    }
    return QStringLiteral("Alert");
}

QString permText(Perm perm) {
    return perm == Perm::ReadOnly ? QStringLiteral("ro") : QStringLiteral("rw");
}

QString ruleText(Rule rule) {
    switch (rule) {
    case Rule::OneOfMany: return QStringLiteral("OneOfMany");
    case Rule::AtMostOne: return QStringLiteral("AtMostOne");
    case Rule::AnyOfMany: return QStringLiteral("AnyOfMany");
    }
    return QStringLiteral("AnyOfMany");
}

QByteArray define(const QString& device, const Vector& vector) {
    Document doc(QString("def") + kindName(vector.kind) + "Vector");
    QXmlStreamWriter& xml = doc.xml();
    xml.writeAttribute("device", device);
    xml.writeAttribute("name", vector.name);
    xml.writeAttribute("label", vector.label);
    xml.writeAttribute("group", vector.group);
    xml.writeAttribute("state", stateText(vector.state));
    xml.writeAttribute("perm", permText(vector.perm));
    if (vector.kind == Kind::Switch) xml.writeAttribute("rule", ruleText(vector.rule));
    xml.writeAttribute("timeout", numberText(vector.timeout));
    xml.writeAttribute("timestamp", timestamp());
    writeElements(xml, vector, Members::Definitions);
    return doc.finish();
}

QByteArray set(const QString& device, const Vector& vector, const QString& message, bool withLimits) {
    Document doc(QString("set") + kindName(vector.kind) + "Vector");
    QXmlStreamWriter& xml = doc.xml();
    xml.writeAttribute("device", device);
    xml.writeAttribute("name", vector.name);
    xml.writeAttribute("state", stateText(vector.state));
    xml.writeAttribute("timeout", numberText(vector.timeout));
    xml.writeAttribute("timestamp", timestamp());
    if (!message.isEmpty()) xml.writeAttribute("message", printable(message));
    writeElements(xml, vector, withLimits ? Members::ValuesAndLimits : Members::Values);
    return doc.finish();
}

QByteArray remove(const QString& device, const QString& name) {
    Document doc("delProperty");
    doc.xml().writeAttribute("device", device);
    doc.xml().writeAttribute("name", name);
    doc.xml().writeAttribute("timestamp", timestamp());
    return doc.finish();
}

QString withSeverity(MessageKind kind, const QString& text) {
    switch (kind) {
    case MessageKind::Trail: return "[DEBUG] " + text;
    case MessageKind::Info: return "[INFO] " + text;
    case MessageKind::Warning: return "[WARNING] " + text;
    case MessageKind::Error: break;
    }
    return "[ERROR] " + text;
}

QByteArray message(const QString& device, const QString& text) {
    Document doc("message");
    doc.xml().writeAttribute("device", device);
    doc.xml().writeAttribute("timestamp", timestamp());
    doc.xml().writeAttribute("message", printable(text));
    return doc.finish();
}

}  // namespace indi::wire
