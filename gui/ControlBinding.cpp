// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ControlBinding.h"

#include "gui/Appearance.h"
#include "gui/Twips.h"

#include <QSignalBlocker>

namespace gui {

ControlBinding::ControlBinding(ui::Control& control, QWidget& view) : QObject(&view), control_(&control), view_(view) {
    connect(&control, &ui::Control::changed, this, &ControlBinding::apply);
    connect(&control, &QObject::destroyed, this, &ControlBinding::release);
}

void ControlBinding::adopt(QWidget* widget) {
    widget_ = widget;
    widget->setParent(&view_);
    widget->setObjectName(control_->name());
    // The view's style honours the model's colours on any desktop.
    widget->setStyle(view_.style());
    apply();
}

void ControlBinding::replaceWidget(QWidget* widget) {
    QPointer<QWidget> old = widget_;
    adopt(widget);
    widget->stackUnder(old);
    old->hide();
    old->deleteLater();
}

void ControlBinding::apply() {
    if (!control_ || !widget_) return;
    if (QWidget* replacement = replacementWidget()) {
        replaceWidget(replacement);  // adopting the new widget applies the model to it
        return;
    }
    const ui::Control& control = *control_;
    const QSignalBlocker blocker(widget_);
    const QRect rect = placeToRect(control.place(), logicalDpi(view_));
    if (widget_->geometry() != rect) widget_->setGeometry(rect);
    widget_->setEnabled(control.enabled());
    if (widget_->toolTip() != control.toolTip()) widget_->setToolTip(control.toolTip());
    setFontIfChanged(*widget_, fitted(fontFor(control.font(), view_.font())));
    applyKind();
    widget_->setVisible(control.visible());
}

// Deferred, because the model may go while one of this widget's own
// signals is being handled further up the stack.
void ControlBinding::release() {
    if (control_) disconnect(control_, nullptr, this, nullptr);
    control_ = nullptr;
    if (widget_) {
        widget_->hide();
        widget_->deleteLater();
    }
    deleteLater();
}

}  // namespace gui
