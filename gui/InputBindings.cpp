// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/InputBindings.h"

#include "gui/Appearance.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStyle>
#include <QTimer>

namespace gui {

namespace {

void applyColors(QWidget& widget, const ui::Control& control) {
    setPaletteIfChanged(widget,
                        controlPalette(widget.parentWidget()->palette(), control.backColor(), control.foreColor()));
}

// Line breaks as the driver writes them ("\r\n"), or half of one where a
// capped trace was cut, shown as plain line breaks.
QString multiLineText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

void applyMultiLine(QPlainTextEdit& edit, const ui::TextBox& box) {
    edit.setReadOnly(box.readOnly());
    const QString shown = multiLineText(box.text());
    if (edit.toPlainText() == shown) return;
    edit.setPlainText(shown);
    edit.moveCursor(QTextCursor::End);
    // Again once the box is laid out, for a window that is only being shown.
    QTimer::singleShot(0, &edit, &QPlainTextEdit::ensureCursorVisible);
}

void applySingleLine(QLineEdit& edit, const ui::TextBox& box) {
    edit.setReadOnly(box.readOnly());
    edit.setAlignment(horizontalAlignment(box.alignment()) | Qt::AlignVCenter);
    if (edit.text() != box.text()) edit.setText(box.text());
}

}  // namespace

TextBoxBinding::TextBoxBinding(ui::TextBox& box, QWidget& view) : ControlBinding(box, view) {
    adopt(makeWidget(box.multiLine()));
}

QWidget* TextBoxBinding::makeWidget(bool multiLine) {
    if (multiLine) {
        auto* edit = new QPlainTextEdit;
        // Blocked while the model is applied, so every change is a person's.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit] { typed(edit->toPlainText()); });
        return edit;
    }
    auto* edit = new QLineEdit;
    connect(edit, &QLineEdit::textEdited, this, &TextBoxBinding::typed);
    return edit;
}

QWidget* TextBoxBinding::replacementWidget() {
    const bool multiLine = model<ui::TextBox>()->multiLine();
    if (multiLine == (qobject_cast<QPlainTextEdit*>(widget()) != nullptr)) return nullptr;
    return makeWidget(multiLine);
}

void TextBoxBinding::typed(const QString& text) {
    if (callModel([this, &text] { model<ui::TextBox>()->setText(text); })) apply();
}

void TextBoxBinding::applyKind() {
    const auto* box = model<ui::TextBox>();
    applyColors(*widget(), *box);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget()))
        applyMultiLine(*edit, *box);
    else
        applySingleLine(*static_cast<QLineEdit*>(widget()), *box);
}

SliderBinding::SliderBinding(ui::Slider& slider, QWidget& view) : ControlBinding(slider, view) {
    auto* widget = new QSlider(Qt::Horizontal);
    widget->setFocusPolicy(Qt::TabFocus);
    // Blocked while the model is applied, so every change is a person's:
    // a drag (tracked while the handle is down), a click on the groove, a key.
    connect(widget, &QSlider::valueChanged, this, &SliderBinding::moved);
    connect(widget, &QSlider::sliderReleased, this, [this, widget] { moved(widget->value()); });
    adopt(widget);
}

void SliderBinding::moved(int value) {
    if (callModel([this, value] { model<ui::Slider>()->setValue(value); })) apply();
}

void SliderBinding::applyKind() {
    const auto* slider = model<ui::Slider>();
    auto* widget = static_cast<QSlider*>(this->widget());
    // The groove and handle keep the usual button colour, so they show on
    // any background.
    QPalette palette = controlPalette(widget->parentWidget()->palette(), slider->backColor(), slider->foreColor());
    palette.setColor(QPalette::Button, widget->style()->standardPalette().color(QPalette::Button));
    setPaletteIfChanged(*widget, palette);
    widget->setAutoFillBackground(!slider->transparent());
    widget->setRange(slider->min(), slider->max());
    widget->setValue(slider->value());
}

ComboBoxBinding::ComboBoxBinding(ui::ComboBox& box, QWidget& view) : ControlBinding(box, view) {
    auto* widget = new QComboBox;
    connect(widget, &QComboBox::activated, this, [this](int index) {
        if (callModel([this, index] { model<ui::ComboBox>()->setListIndex(index); })) apply();
    });
    adopt(widget);
}

void ComboBoxBinding::applyKind() {
    const auto* box = model<ui::ComboBox>();
    auto* widget = static_cast<QComboBox*>(this->widget());
    applyColors(*widget, *box);
    QStringList shown;
    for (int i = 0; i < widget->count(); ++i) shown << widget->itemText(i);
    if (shown != box->items()) {
        widget->clear();
        widget->addItems(box->items());
    }
    widget->setCurrentIndex(box->listIndex());
}

}  // namespace gui
