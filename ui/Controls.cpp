// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Controls.h"

#include "ui/Form.h"

#include <algorithm>

namespace ui {

Control::Control(Form& owner, Kind kind, QString name, Place place, QString caption, QString toolTip)
    : owner_(owner), kind_(kind), name_(std::move(name)), place_(place), caption_(std::move(caption)),
      toolTip_(std::move(toolTip)) {
    owner_.add(this);
}

template <typename T>
static bool assign(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

void Control::setPlace(const Place& place) {
    if (place_.left == place.left && place_.top == place.top && place_.width == place.width &&
        place_.height == place.height)
        return;
    place_ = place;
    emit changed();
}

void Control::setCaption(const QString& caption) {
    if (assign(caption_, caption)) emit changed();
}

// A timer has nothing to draw, and its runtime looks at it when it is due:
// the poll loop switches its timer off and on in every tick.
void Control::setEnabled(bool enabled) {
    if (assign(enabled_, enabled) && kind_ != Kind::Timer) emit changed();
}

void Control::setVisible(bool visible) {
    if (assign(visible_, visible)) emit changed();
}

void Control::setBackColor(quint32 color) {
    if (assign(backColor_, color)) emit changed();
}

void Control::setForeColor(quint32 color) {
    if (assign(foreColor_, color)) emit changed();
}

void Control::setFont(const Font& font) {
    font_ = font;
    emit changed();
}

void Control::setAlignment(Align alignment) {
    if (assign(alignment_, alignment)) emit changed();
}

void Control::setTransparent(bool transparent) {
    if (assign(transparent_, transparent)) emit changed();
}

void Control::setBordered(bool bordered) {
    if (assign(bordered_, bordered)) emit changed();
}

void Control::click() {
    if (onClick) onClick();
}

Label::Label(Form& owner, QString name, Place place, QString caption, QString toolTip)
    : Control(owner, Kind::Label, std::move(name), place, std::move(caption), std::move(toolTip)) {
    setTransparent(true);
}

Picture::Picture(Form& owner, QString name, Place place, QString image, QString toolTip)
    : Control(owner, Kind::Picture, std::move(name), place, {}, std::move(toolTip)), image_(std::move(image)) {}

Button::Button(Form& owner, QString name, Place place, QString caption, QString toolTip)
    : Control(owner, Kind::Button, std::move(name), place, std::move(caption), std::move(toolTip)) {
    setBackColor(0xE0E0E0);
    setForeColor(kBlack);
}

void Button::press() {
    if (onPress) onPress();
}

void Button::release() {
    if (onRelease) onRelease();
}

CheckBox::CheckBox(Form& owner, QString name, Place place, QString caption, QString toolTip)
    : Control(owner, Kind::CheckBox, std::move(name), place, std::move(caption), std::move(toolTip)) {}

void CheckBox::setValue(int value) {
    if (value_ == value) return;
    value_ = value;
    emit changed();
    click();
}

void CheckBox::setValueQuietly(int value) {
    if (assign(value_, value)) emit changed();
}

void CheckBox::toggle() {
    setValue(value_ == Checked ? Unchecked : Checked);
}

OptionButton::OptionButton(Form& owner, QString name, QString group, Place place, QString caption, QString toolTip)
    : Control(owner, Kind::Option, std::move(name), place, std::move(caption), std::move(toolTip)),
      group_(std::move(group)) {}

void OptionButton::select() {
    if (value_) return;
    owner().clearGroup(*this);
    value_ = true;
    emit changed();
    click();
}

void OptionButton::clear() {
    if (assign(value_, false)) emit changed();
}

TextBox::TextBox(Form& owner, QString name, Place place, QString toolTip)
    : Control(owner, Kind::TextBox, std::move(name), place, {}, std::move(toolTip)) {
    setBackColor(kWhite);
    setForeColor(kBlack);
}

void TextBox::setText(const QString& text) {
    if (!assign(text_, text)) return;
    emit changed();
    if (onChange) onChange();
}

void TextBox::setMultiLine(bool multiLine) {
    if (assign(multiLine_, multiLine)) emit changed();
}

void TextBox::setReadOnly(bool readOnly) {
    if (assign(readOnly_, readOnly)) emit changed();
}

Slider::Slider(Form& owner, QString name, Place place, int min, int max, QString toolTip)
    : Control(owner, Kind::Slider, std::move(name), place, {}, std::move(toolTip)), value_(min), min_(min), max_(max) {}

void Slider::setValue(int value) {
    if (!assign(value_, std::clamp(value, min_, std::max(min_, max_)))) return;
    emit changed();
    if (onChange) onChange();
}

void Slider::setMax(int max) {
    if (!assign(max_, max)) return;
    emit changed();
    if (value_ > std::max(min_, max_)) setValue(max_);
}

ComboBox::ComboBox(Form& owner, QString name, Place place, QStringList items, QString toolTip)
    : Control(owner, Kind::ComboBox, std::move(name), place, {}, std::move(toolTip)), items_(std::move(items)) {
    setBackColor(kWhite);
    setForeColor(kBlack);
}

void ComboBox::setItems(QStringList items) {
    items_ = std::move(items);
    listIndex_ = -1;
    emit changed();
}

void ComboBox::setListIndex(int index) {
    if (index < -1 || index >= items_.size()) index = -1;
    if (!assign(listIndex_, index)) return;
    emit changed();
    click();
}

Timer::Timer(Form& owner, QString name, int intervalMs)
    : Control(owner, Kind::Timer, std::move(name), {}), interval_(intervalMs) {
    setEnabled(false);
    setVisible(false);
}

void Timer::setInterval(int ms) {
    if (assign(interval_, ms)) emit changed();
}

void Timer::fire() {
    if (enabled() && onTimer) onTimer();
}

}  // namespace ui
