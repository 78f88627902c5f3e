// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

// INDI's property model as the wire carries it: a vector of elements of
// one kind, with its state, permission and (for switches) rule. Values
// only; what a property means is the device's business.
namespace indi {

enum class Kind { Text, Number, Switch };
enum class State { Idle, Ok, Busy, Alert };
enum class Perm { ReadOnly, ReadWrite };
enum class Rule { OneOfMany, AtMostOne, AnyOfMany };

struct Element {
    QString name{};
    QString label{};
    QString text{};    // a text element's value
    double value = 0;  // a number element's value and its limits
    double min = 0;
    double max = 0;
    double step = 0;
    QString format = QStringLiteral("%g");
    bool on = false;  // a switch element's value
};

struct Vector {
    Kind kind = Kind::Text;
    QString name{};
    QString label{};
    QString group{};
    Perm perm = Perm::ReadOnly;
    Rule rule = Rule::OneOfMany;
    std::vector<Element> elements{};
    State state = State::Idle;
    // How long a client should wait for a change to take, seconds.
    double timeout = 0;

    Element& element(const QString& elementName);
    // Switches the named element on and, for a one-of-many rule, the others off.
    void select(const QString& elementName);
};

}  // namespace indi
