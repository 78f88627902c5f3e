// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Form.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// A person's input on the page, turned into the model calls a click,
// press, release or typing makes on the desktop. What a desktop person
// could not do (a disabled or hidden control, typing into a read-only
// box, a slider moved outside its range) is refused with the reason.
namespace web {

struct PageInput {
    enum class Action { Press, Release, Click, Toggle, Select, Text, Value, Index, Close };
    Action action = Action::Click;
    QString form;
    QString control;  // empty for Close
    QJsonValue value;
};

// The input a message of the page carries, or nullopt for a message that
// is no input.
std::optional<PageInput> parseInput(const QJsonObject& message);

// Why the input cannot be carried out on the form as it is now; empty
// when it can. A release is never refused while its button exists: a
// button disabled under a held press must still let go.
QString refusal(const ui::Form& form, const PageInput& input);
// Carries the input out; refusal() has just said it may.
void apply(ui::Form& form, const PageInput& input);

}  // namespace web
