// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageInput.h"

#include <QHash>

namespace web {

namespace {

using Action = PageInput::Action;

const QHash<QString, Action>& actionNames() {
    static const QHash<QString, Action> names{
        {"press", Action::Press},   {"release", Action::Release}, {"click", Action::Click},
        {"toggle", Action::Toggle}, {"select", Action::Select},   {"text", Action::Text},
        {"value", Action::Value},   {"index", Action::Index},     {"close", Action::Close},
    };
    return names;
}

// The kind of control each action is made on.
bool fits(Action action, ui::Kind kind) {
    switch (action) {
    case Action::Press:
    case Action::Release: return kind == ui::Kind::Button;
    case Action::Click: return kind == ui::Kind::Button || kind == ui::Kind::Picture || kind == ui::Kind::Label;
    case Action::Toggle: return kind == ui::Kind::CheckBox;
    case Action::Select: return kind == ui::Kind::Option;
    case Action::Text: return kind == ui::Kind::TextBox;
    case Action::Value: return kind == ui::Kind::Slider;
    case Action::Index: return kind == ui::Kind::ComboBox;
    case Action::Close: break;
    }
    return false;
}

QString valueRefusal(const ui::Control& control, const PageInput& input) {
    switch (input.action) {
    case Action::Text:
        if (!input.value.isString()) return QStringLiteral("a text box takes text");
        if (static_cast<const ui::TextBox&>(control).readOnly()) return control.name() + " is read-only";
        return {};
    case Action::Value: {
        const auto& slider = static_cast<const ui::Slider&>(control);
        const double v = input.value.toDouble(-1e18);
        if (!input.value.isDouble() || v != int(v) || v < slider.min() || v > slider.max())
            return control.name() + " takes a whole number from " + QString::number(slider.min()) + " to " +
                   QString::number(slider.max());
        return {};
    }
    case Action::Index: {
        const auto& combo = static_cast<const ui::ComboBox&>(control);
        const double v = input.value.toDouble(-2);
        if (!input.value.isDouble() || v != int(v) || v < -1 || v >= combo.items().size())
            return control.name() + " has no entry " + input.value.toVariant().toString();
        return {};
    }
    default: return {};
    }
}

}  // namespace

std::optional<PageInput> parseInput(const QJsonObject& message) {
    const auto action = actionNames().constFind(message.value("type").toString());
    if (action == actionNames().cend()) return std::nullopt;
    return PageInput{*action, message.value("form").toString(), message.value("control").toString(),
                     message.value("value")};
}

QString refusal(const ui::Form& form, const PageInput& input) {
    if (input.action == Action::Close) return {};
    const ui::Control* control = form.control(input.control);
    if (!control || !fits(input.action, control->kind()))
        return form.name() + " has no control " + input.control + " for that";
    if (input.action == Action::Release) return {};
    if (!control->enabled() || !control->visible()) return control->name() + " cannot be used now";
    return valueRefusal(*control, input);
}

void apply(ui::Form& form, const PageInput& input) {
    if (input.action == Action::Close) {
        if (form.onCloseRequest)
            form.requestClose();
        else
            form.setVisible(false);
        return;
    }
    ui::Control* control = form.control(input.control);
    switch (input.action) {
    case Action::Press: static_cast<ui::Button*>(control)->press(); break;
    case Action::Release: static_cast<ui::Button*>(control)->release(); break;
    case Action::Click: control->click(); break;
    case Action::Toggle: static_cast<ui::CheckBox*>(control)->toggle(); break;
    case Action::Select: static_cast<ui::OptionButton*>(control)->select(); break;
    case Action::Text: static_cast<ui::TextBox*>(control)->setText(input.value.toString()); break;
    case Action::Value: static_cast<ui::Slider*>(control)->setValue(input.value.toInt()); break;
    case Action::Index: static_cast<ui::ComboBox*>(control)->setListIndex(input.value.toInt()); break;
    case Action::Close: break;
    }
}

}  // namespace web
