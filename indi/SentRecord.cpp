// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/SentRecord.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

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

SentRecord::Change SentRecord::changeOf(const Sent& sent) {
    if (!sent.defined) return Change::None;
    const Vector& vector = *sent.vector;
    const size_t count = vector.elements.size();
    if (sent.limits.size() != count) return Change::ValuesAndLimits;
    bool valuesChanged = sent.state != vector.state || sent.values.size() != count;
    for (size_t i = 0; i < count; ++i) {
        const Element& e = vector.elements[i];
        if (vector.kind == Kind::Number && !sameLimits(sent.limits[i], e)) return Change::ValuesAndLimits;
        valuesChanged = valuesChanged || !sameValue(vector.kind, sent.values[i], e);
    }
    return valuesChanged ? Change::Values : Change::None;
}

bool SentRecord::sameLimits(const Limits& sent, const Element& e) {
    return sameNumber(sent.min, e.min) && sameNumber(sent.max, e.max) && sameNumber(sent.step, e.step);
}

// Only what the clients are given of an element of its kind.
bool SentRecord::sameValue(Kind kind, const Value& sent, const Element& e) {
    switch (kind) {
    case Kind::Text: return sent.text == e.text;
    case Kind::Number: return sameNumber(sent.value, e.value);
    case Kind::Switch: return sent.on == e.on;
    }
    return false;
}

}  // namespace indi
