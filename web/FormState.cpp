// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/FormState.h"

#include <QJsonArray>
#include <QUrl>

namespace web {

namespace {

QString colour(quint32 rgb) {
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

QString kindName(ui::Kind kind) {
    switch (kind) {
    case ui::Kind::Label: return QStringLiteral("label");
    case ui::Kind::Button: return QStringLiteral("button");
    case ui::Kind::CheckBox: return QStringLiteral("check");
    case ui::Kind::Option: return QStringLiteral("option");
    case ui::Kind::TextBox: return QStringLiteral("text");
    case ui::Kind::Slider: return QStringLiteral("slider");
    case ui::Kind::ComboBox: return QStringLiteral("combo");
    case ui::Kind::Picture: return QStringLiteral("picture");
    case ui::Kind::Timer: break;
    }
    return {};
}

QString alignName(ui::Align align) {
    switch (align) {
    case ui::Align::Right: return QStringLiteral("right");
    case ui::Align::Center: return QStringLiteral("center");
    case ui::Align::Left: break;
    }
    return QStringLiteral("left");
}

QJsonArray placeArray(const ui::Place& p) {
    return {p.left, p.top, p.width, p.height};
}

// What only one kind has.
void addKindState(QJsonObject& state, const ui::Control& control) {
    if (const auto* box = qobject_cast<const ui::CheckBox*>(&control)) {
        state["value"] = box->value();
    } else if (const auto* option = qobject_cast<const ui::OptionButton*>(&control)) {
        state["value"] = option->value();
        state["group"] = option->group();
    } else if (const auto* text = qobject_cast<const ui::TextBox*>(&control)) {
        state["text"] = text->text();
        state["multiLine"] = text->multiLine();
        state["readOnly"] = text->readOnly();
    } else if (const auto* slider = qobject_cast<const ui::Slider*>(&control)) {
        state["value"] = slider->value();
        state["min"] = slider->min();
        state["max"] = slider->max();
    } else if (const auto* combo = qobject_cast<const ui::ComboBox*>(&control)) {
        state["items"] = QJsonArray::fromStringList(combo->items());
        state["index"] = combo->listIndex();
    } else if (control.kind() == ui::Kind::Picture) {
        state["image"] = pictureAddress(control.owner(), control);
    }
    // A label or picture with click handling (a logo that opens a page).
    if (control.kind() == ui::Kind::Label || control.kind() == ui::Kind::Picture)
        state["clickable"] = bool(control.onClick);
}

}  // namespace

QJsonObject controlState(const ui::Control& control) {
    if (control.kind() == ui::Kind::Timer) return {};
    const ui::Font& font = control.font();
    QJsonObject state{
        {"name", control.name()},
        {"kind", kindName(control.kind())},
        {"place", placeArray(control.place())},
        {"caption", control.caption()},
        {"toolTip", control.toolTip()},
        {"enabled", control.enabled()},
        {"visible", control.visible()},
        {"back", colour(control.backColor())},
        {"fore", colour(control.foreColor())},
        {"font", QJsonObject{{"name", font.name}, {"points", font.points}, {"bold", font.bold}}},
        {"align", alignName(control.alignment())},
        {"transparent", control.transparent()},
        {"bordered", control.bordered()},
    };
    addKindState(state, control);
    return state;
}

QJsonObject formState(const ui::Form& form) {
    QJsonArray controls;
    for (const ui::Control* control : form.controls())
        if (const QJsonObject state = controlState(*control); !state.isEmpty()) controls.append(state);
    QJsonArray areas;
    for (const ui::Area& area : form.areas())
        areas.append(QJsonObject{{"name", area.name}, {"place", placeArray(area.place)}});
    return {
        {"name", form.name()},           {"caption", form.caption()},        {"width", form.place().width},
        {"height", form.place().height}, {"back", colour(form.backColor())}, {"areas", areas},
        {"controls", controls},
    };
}

QString pictureAddress(const ui::Form& form, const ui::Control& control) {
    return QStringLiteral("/handbox/picture/") + QUrl::toPercentEncoding(form.name()) + u'/' +
           QUrl::toPercentEncoding(control.name());
}

}  // namespace web
