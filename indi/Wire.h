// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "indi/Vector.h"
#include "platform/Runtime.h"

#include <QByteArray>
#include <QString>

// The XML a driver sends in INDI protocol 1.7: one top-level element per
// call, complete, so that it can go out as it is.
namespace indi::wire {

inline constexpr char kProtocolVersion[] = "1.7";

QByteArray define(const QString& device, const Vector& vector);
// The vector's current values and state; message goes with it when not
// empty. A number's limits may change this way too: clients keep the first
// definition of a property they have.
QByteArray set(const QString& device, const Vector& vector, const QString& message = {}, bool withLimits = false);
QByteArray remove(const QString& device, const QString& name);
QByteArray message(const QString& device, const QString& text);
// The text with the severity prefix INDI clients go by ("[ERROR] ", ...):
// KStars shows a driver's message only when it has one.
QString withSeverity(MessageKind kind, const QString& text);

// INDI's texts for the enumerations.
QString stateText(State state);
QString permText(Perm perm);
QString ruleText(Rule rule);

}  // namespace indi::wire
