// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/ControlBinding.h"

namespace gui {

// A text box: a QLineEdit, or a QPlainTextEdit when multi-line. Typing is
// TextBox::setText on every change; the box then shows the model's text,
// which the change handling may have set back. Text set by code puts a
// multi-line box's cursor at the end, so the newest text is in view.
class TextBoxBinding : public ControlBinding {
public:
    TextBoxBinding(ui::TextBox& box, QWidget& view);

private:
    void applyKind() override;
    QWidget* replacementWidget() override;
    QWidget* makeWidget(bool multiLine);
    void typed(const QString& text);
};

// A horizontal slider: a person's drag, click or key is Slider::setValue.
class SliderBinding : public ControlBinding {
public:
    SliderBinding(ui::Slider& slider, QWidget& view);

private:
    void applyKind() override;
    void moved(int value);
};

// A drop-down list: a person's choice is ComboBox::setListIndex.
class ComboBoxBinding : public ControlBinding {
public:
    ComboBoxBinding(ui::ComboBox& box, QWidget& view);

private:
    void applyKind() override;
};

}  // namespace gui
