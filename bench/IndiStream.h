// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

// The INDI wire as a client reads it: top-level elements one after the
// other, with or without an XML declaration before each (libindi writes
// one), in single or double quotes.
namespace indi_stream {

// One whole top-level element.
struct Element {
    QByteArray text;
    // The element's name ("defNumberVector", "message", ...).
    QByteArray tag() const;
    // An attribute of the element's start tag; empty when it has none.
    QByteArray attribute(const QByteArray& name) const;
};

// Takes the whole elements at the front of the buffer, and the
// declarations and blanks between them; what is left has begun an element
// that has not ended yet, or is empty.
QList<Element> takeWhole(QByteArray& buffer);

}  // namespace indi_stream
