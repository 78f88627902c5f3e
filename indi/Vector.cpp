// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/Vector.h"

#include <stdexcept>

namespace indi {

Element& Vector::element(const QString& elementName) {
    for (Element& e : elements)
        if (e.name == elementName) return e;
    throw std::logic_error("no element " + elementName.toStdString() + " in " + name.toStdString());
}

void Vector::select(const QString& elementName) {
    for (Element& e : elements) e.on = e.name == elementName;
}

}  // namespace indi
