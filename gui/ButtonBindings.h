// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/ControlBinding.h"

class QAbstractButton;
class QButtonGroup;

namespace gui {

// A button: pressed, released and clicked by a person become Button::press,
// Button::release and Control::click, in that order.
class ButtonBinding : public ControlBinding {
public:
    ButtonBinding(ui::Button& button, QWidget& view);

private:
    void applyKind() override;
};

// A check box: a person's click is CheckBox::toggle(); the box then shows
// the model's value, which the click handling may have set back. A value
// of 2 shows greyed (partly checked).
class CheckBoxBinding : public ControlBinding {
public:
    CheckBoxBinding(ui::CheckBox& box, QWidget& view);

private:
    void applyKind() override;
};

// An option button, exclusive with the others of its model group through
// the group's QButtonGroup: a person's click is OptionButton::select().
class OptionBinding : public ControlBinding {
public:
    OptionBinding(ui::OptionButton& option, QWidget& view, QButtonGroup& group);

private:
    void applyKind() override;
    QButtonGroup& group_;
};

}  // namespace gui
