// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/SentRecord.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace indi {

namespace {

// Equal as the clients would read them: 0 and -0 are written apart, and a
// number that is no number is as good as another.
bool sameNumber(double a, double b) {
    if (a == b) return std::signbit(a) == std::signbit(b);
    return std::isnan(a) && std::isnan(b);
}

}  // namespace

SentRecord::SentRecord(const std::vector<Vector*>& vectors) {
    for (Vector* vector : vectors) sent_.push_back({.vector = vector});
}

SentRecord::Sent& SentRecord::of(const Vector& vector) {
    return const_cast<Sent&>(std::as_const(*this).of(vector));
}

const SentRecord::Sent& SentRecord::of(const Vector& vector) const {
    const auto at = std::find_if(sent_.begin(), sent_.end(), [&](const Sent& sent) { return sent.vector == &vector; });
    if (at == sent_.end()) throw std::logic_error("no property " + vector.name.toStdString() + " on the device");
    return *at;
}

bool SentRecord::defined(const Vector& vector) const {
    return of(vector).defined;
}

void SentRecord::define(const Vector& vector) {
    of(vector).defined = true;
    sent(vector, true);
}

void SentRecord::sent(const Vector& vector, bool withLimits) {
    Sent& sent = of(vector);
    sent.state = vector.state;
    sent.values.resize(vector.elements.size());
    if (withLimits) sent.limits.resize(vector.elements.size());
    for (size_t i = 0; i < vector.elements.size(); ++i) {
        const Element& e = vector.elements[i];
        sent.values[i] = {e.text, e.value, e.on};
        if (withLimits) sent.limits[i] = {e.min, e.max, e.step};
    }
}

void SentRecord::remove(const Vector& vector) {
    Sent& sent = of(vector);
    sent = {.vector = sent.vector};
}

// Only what the clients are given of an element of its kind: a number
// with its limits, a switch, a text. A change of limits goes out with them.
SentRecord::Change SentRecord::changeOf(const Sent& sent) {
    if (!sent.defined) return Change::None;
    const std::vector<Element>& elements = sent.vector->elements;
    const size_t count = elements.size();
    if (sent.limits.size() != count) return Change::ValuesAndLimits;
    bool same = sent.state == sent.vector->state && sent.values.size() == count;
    switch (sent.vector->kind) {
    case Kind::Number:
        for (size_t i = 0; i < count; ++i) {
            const Element& e = elements[i];
            const Limits& limits = sent.limits[i];
            if (!sameNumber(limits.min, e.min) || !sameNumber(limits.max, e.max) || !sameNumber(limits.step, e.step))
                return Change::ValuesAndLimits;
            same = same && sameNumber(sent.values[i].value, e.value);
        }
        break;
    case Kind::Switch:
        for (size_t i = 0; same && i < count; ++i) same = sent.values[i].on == elements[i].on;
        break;
    case Kind::Text:
        for (size_t i = 0; same && i < count; ++i) same = sent.values[i].text == elements[i].text;
        break;
    }
    return same ? Change::None : Change::Values;
}

}  // namespace indi
