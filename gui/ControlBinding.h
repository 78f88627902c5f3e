// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Controls.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace gui {

// Keeps one control's widget in step with its model, both ways. Model to
// widget: on every changed() of the control the whole widget is brought up
// to date with its signals blocked, so nothing calls back into the model.
// Widget to model: each kind turns a person's actions into the model calls
// that code makes. When the control is destroyed the widget is dropped and
// the binding never touches the model again.
class ControlBinding : public QObject {
public:
    ControlBinding(ui::Control& control, QWidget& view);

    QWidget* widget() const { return widget_; }
    void apply();
    // Drops the widget and stops following the model, for good.
    void release();

protected:
    // Takes the widget into the view and starts following the model.
    void adopt(QWidget* widget);
    // The kind's own part of apply(): caption, value, colours, alignment.
    virtual void applyKind() = 0;
    // A new widget when the model now needs another one (a text box that
    // became multi-line); null to keep the present one.
    virtual QWidget* replacementWidget() { return nullptr; }
    // The font drawn, from the model's font; a kind may fit it to its place.
    virtual QFont fitted(const QFont& font) const { return font; }

    // Null once the control is destroyed.
    template <typename Model>
    Model* model() const {
        return static_cast<Model*>(control_.data());
    }

    // Runs a call into the model, whose handlers may run long, pump events
    // and even destroy the form. True when this binding and its control are
    // still there afterwards, so the caller may go on.
    template <typename Call>
    bool callModel(Call&& call) {
        if (!control_) return false;
        QPointer<ControlBinding> self(this);
        call();
        return self && self->control_;
    }

private:
    void replaceWidget(QWidget* widget);

    QPointer<ui::Control> control_;
    QWidget& view_;
    QPointer<QWidget> widget_;
};

}  // namespace gui
