// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Form.h"

namespace ui {

Form::Form(QString name, QString caption, Place place)
    : name_(std::move(name)), caption_(std::move(caption)), place_(place) {}

void Form::setCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    emit changed();
}

void Form::setPlace(const Place& place) {
    place_ = place;
    emit changed();
}

void Form::move(int leftTwips, int topTwips) {
    place_.left = leftTwips;
    place_.top = topTwips;
    emit changed();
}

void Form::resize(int widthTwips, int heightTwips) {
    place_.width = widthTwips;
    place_.height = heightTwips;
    emit changed();
}

void Form::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    emit changed();
}

void Form::setWindowState(WindowState state) {
    if (windowState_ == state) return;
    windowState_ = state;
    emit changed();
}

void Form::setTopMost(bool topMost) {
    if (topMost_ == topMost) return;
    topMost_ = topMost;
    emit changed();
}

void Form::setSizable(bool sizable) {
    if (sizable_ == sizable) return;
    sizable_ = sizable;
    emit changed();
}

void Form::setInTaskbar(bool inTaskbar) {
    if (inTaskbar_ == inTaskbar) return;
    inTaskbar_ = inTaskbar;
    emit changed();
}

Control* Form::control(const QString& name) const {
    for (Control* c : controls_)
        if (c->name() == name) return c;
    return nullptr;
}

void Form::requestClose() {
    if (onCloseRequest) onCloseRequest();
}

bool Form::pressEscape() {
    if (!cancelButton_ || !cancelButton_->enabled() || !cancelButton_->visible()) return false;
    cancelButton_->click();
    return true;
}

void Form::add(Control* control) {
    controls_.push_back(control);
}

void Form::clearGroup(const OptionButton& keep) {
    for (Control* c : controls_) {
        auto* option = qobject_cast<OptionButton*>(c);
        if (option && option != &keep && option->group() == keep.group()) option->clear();
    }
}

}  // namespace ui
