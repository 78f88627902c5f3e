// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/WebForm.h"

#include "setup/SetupForm.h"

namespace setup {

namespace {

// The label beside a box: "lblMaxStep" for "MaxStepTF", "lblPort" for "gPort".
QString labelOf(const SetupForm& form, const ui::Control& control) {
    QString stem = control.name();
    if (stem.endsWith("TF")) stem.chop(2);
    if (control.kind() == ui::Kind::ComboBox && stem.startsWith('g')) stem.remove(0, 1);
    stem.remove('_');
    for (const ui::Control* c : form.controls())
        if (c->kind() == ui::Kind::Label && c->name().compare("lbl" + stem, Qt::CaseInsensitive) == 0)
            return c->caption().trimmed();
    return control.toolTip();
}

SetupField field(const SetupForm& form, const ui::Control& c) {
    SetupField f;
    f.name = c.name();
    f.enabled = c.enabled();
    switch (c.kind()) {
    case ui::Kind::TextBox:
        f.kind = c.visible() ? SetupField::Kind::Text : SetupField::Kind::Hidden;
        f.label = labelOf(form, c);
        f.value = static_cast<const ui::TextBox&>(c).text();
        break;
    case ui::Kind::CheckBox:
        f.kind = c.visible() ? SetupField::Kind::Check : SetupField::Kind::Hidden;
        f.label = c.caption();
        f.value = static_cast<const ui::CheckBox&>(c).checked() ? "1" : "";
        break;
    default: {
        const auto& box = static_cast<const ui::ComboBox&>(c);
        f.kind = SetupField::Kind::Choice;
        f.label = labelOf(form, c);
        f.choices = box.items();
        f.value = box.listIndex() < 0 ? QString() : QString::number(box.listIndex());
    }
    }
    return f;
}

SetupField typeField(const SetupForm& form) {
    SetupField f;
    f.name = "optType";
    f.label = form.fraFocuserType.caption();
    f.kind = SetupField::Kind::Choice;
    f.choices = {form.optTypeAbsolute.caption(), form.optTypeRelative.caption()};
    f.value = form.optTypeRelative.value() ? "1" : "0";
    return f;
}

bool isInput(const ui::Control& c) {
    return c.kind() == ui::Kind::TextBox || c.kind() == ui::Kind::CheckBox || c.kind() == ui::Kind::ComboBox;
}

}  // namespace

std::vector<SetupField> describeForm(const SetupForm& form, const QHash<QString, QStringList>& messages) {
    std::vector<SetupField> fields;
    for (const ui::Control* c : form.controls()) {
        if (c == &form.optTypeAbsolute) fields.push_back(typeField(form));
        if (!isInput(*c)) continue;
        fields.push_back(field(form, *c));
        fields.back().messages = messages.value(c->name());
    }
    return fields;
}

// The type first: it decides whether the Maximum Position box takes a value.
void applyPosted(SetupForm& form, const QHash<QString, QString>& posted) {
    if (form.optTypeAbsolute.enabled() && posted.contains("optType"))
        (posted.value("optType") == "1" ? form.optTypeRelative : form.optTypeAbsolute).select();
    for (ui::Control* c : form.controls()) {
        if (!c->enabled()) continue;
        if (c->kind() == ui::Kind::TextBox && posted.contains(c->name()))
            static_cast<ui::TextBox*>(c)->setText(posted.value(c->name()));
        if (c->kind() == ui::Kind::CheckBox) {
            const QString value = posted.value(c->name());
            static_cast<ui::CheckBox*>(c)->setChecked(!value.isEmpty() && value != "0");
        }
    }
    for (ui::ComboBox* list : {&form.gPort, &form.gDevice}) {
        bool ok = false;
        const int index = posted.value(list->name()).toInt(&ok);
        if (ok && list->enabled()) list->setListIndex(index);
    }
}

}  // namespace setup
