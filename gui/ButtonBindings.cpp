// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ButtonBindings.h"

#include "gui/Appearance.h"
#include "gui/WrappingButtons.h"

#include <QButtonGroup>

namespace gui {

namespace {

void applyCaption(QAbstractButton& button, const ui::Control& control) {
    if (button.text() != control.caption()) button.setText(control.caption());
}

void applyColors(QWidget& widget, const ui::Control& control) {
    setPaletteIfChanged(widget,
                        controlPalette(widget.parentWidget()->palette(), control.backColor(), control.foreColor()));
}

// A check box's or option's indicator stays the usual white with a dark
// mark, whatever the colours of its caption and background.
void applyToggleColors(QWidget& widget, const ui::Control& control) {
    QPalette palette = controlPalette(widget.parentWidget()->palette(), control.backColor(), control.foreColor());
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    setPaletteIfChanged(widget, palette);
    widget.setAutoFillBackground(!control.transparent());
}

}  // namespace

ButtonBinding::ButtonBinding(ui::Button& button, QWidget& view) : ControlBinding(button, view) {
    auto* widget = new WrappingPushButton;
    widget->setFocusPolicy(Qt::TabFocus);
    connect(widget, &QAbstractButton::pressed, this, [this] { callModel([this] { model<ui::Button>()->press(); }); });
    connect(widget, &QAbstractButton::released, this,
            [this] { callModel([this] { model<ui::Button>()->release(); }); });
    connect(widget, &QAbstractButton::clicked, this, [this] { callModel([this] { model<ui::Button>()->click(); }); });
    adopt(widget);
}

void ButtonBinding::applyKind() {
    const auto* button = model<ui::Button>();
    applyCaption(*static_cast<QAbstractButton*>(widget()), *button);
    applyColors(*widget(), *button);
}

CheckBoxBinding::CheckBoxBinding(ui::CheckBox& box, QWidget& view) : ControlBinding(box, view) {
    auto* widget = new WrappingCheckBox;
    widget->setFocusPolicy(Qt::TabFocus);
    connect(widget, &QAbstractButton::clicked, this, [this] {
        if (callModel([this] { model<ui::CheckBox>()->toggle(); })) apply();
    });
    adopt(widget);
}

void CheckBoxBinding::applyKind() {
    const auto* box = model<ui::CheckBox>();
    auto* widget = static_cast<QCheckBox*>(this->widget());
    applyCaption(*widget, *box);
    applyToggleColors(*widget, *box);
    switch (box->value()) {
    case ui::CheckBox::Checked: widget->setCheckState(Qt::Checked); break;
    case ui::CheckBox::Grayed: widget->setCheckState(Qt::PartiallyChecked); break;
    default: widget->setCheckState(Qt::Unchecked); break;
    }
}

OptionBinding::OptionBinding(ui::OptionButton& option, QWidget& view, QButtonGroup& group)
    : ControlBinding(option, view), group_(group) {
    auto* widget = new WrappingRadioButton;
    widget->setFocusPolicy(Qt::TabFocus);
    group.addButton(widget);
    connect(widget, &QAbstractButton::clicked, this, [this] {
        if (callModel([this] { model<ui::OptionButton>()->select(); })) apply();
    });
    adopt(widget);
}

void OptionBinding::applyKind() {
    const auto* option = model<ui::OptionButton>();
    auto* widget = static_cast<QRadioButton*>(this->widget());
    applyCaption(*widget, *option);
    applyToggleColors(*widget, *option);
    if (widget->isChecked() == option->value()) return;
    // An exclusive group refuses to clear its checked button; the model
    // decides, so the group lets go for that one step.
    group_.setExclusive(false);
    widget->setChecked(option->value());
    group_.setExclusive(true);
}

}  // namespace gui
