// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "indi/Vector.h"

#include <QString>

#include <vector>

namespace indi {

// What the clients were last given of each of the device's properties:
// whether they have it, and its state, values and limits as they were
// sent. A property goes out again only when what the clients are given of
// it changed: its state, and of each element its number (with the limits),
// switch or text, compared as the vector holds them. Nothing is made text
// to find out, so an unchanged property costs a comparison.
class SentRecord {
public:
    enum class Change { None, Values, ValuesAndLimits };

    // All the device's vectors, in the order the clients are given them;
    // a vector it was not given is a logic_error.
    explicit SentRecord(const std::vector<Vector*>& vectors);

    // Calls visit(vector, defined, index) for each vector, in order: whether
    // the clients have it, and where it comes in that order.
    template <typename Visit>
    void forEach(Visit&& visit) {
        for (size_t i = 0; i < sent_.size(); ++i) visit(*sent_[i].vector, sent_[i].defined, i);
    }
    // Calls take(vector, change) for each vector the clients have that changed, in order.
    template <typename Take>
    void forEachChanged(Take&& take) {
        for (Sent& sent : sent_)
            if (const Change change = changeOf(sent); change != Change::None) take(*sent.vector, change);
    }

    // Whether the clients have it.
    bool defined(const Vector& vector) const;
    // They were given the vector whole.
    void define(const Vector& vector);
    // They were given its state and values, with its limits when withLimits.
    void sent(const Vector& vector, bool withLimits);
    // They were told it is gone.
    void remove(const Vector& vector);

private:
    // Of each element, as the elements come.
    struct Value {
        QString text;
        double value = 0;
        bool on = false;
    };
    struct Limits {
        double min = 0;
        double max = 0;
        double step = 0;
    };
    struct Sent {
        Vector* vector = nullptr;
        bool defined = false;
        State state = State::Idle;
        std::vector<Value> values;
        std::vector<Limits> limits;
    };

    Sent& of(const Vector& vector);
    const Sent& of(const Vector& vector) const;
    // What the vector holds that the clients were not given: None when they do not have it.
    static Change changeOf(const Sent& sent);

    std::vector<Sent> sent_;
};

}  // namespace indi
