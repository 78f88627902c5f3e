// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Form.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QButtonGroup;

namespace gui {

class ControlBinding;

// The window that shows one ui::Form: a widget for each control at its twip
// place, kept in step with the models both ways (see ControlBinding).
//
// The form's place maps to the window: left and top are the position of
// the window's frame on the screen, width and height the size of its inside
// (pixels = twips * logical DPI / 1440). Caption, background, visibility,
// window state and staying on top follow the model; a person's move, resize,
// minimise or restore is written back to the model, never echoed.
//
// The close box asks the model (Form::requestClose) and leaves the window
// as it is; a form without close handling is simply hidden. The model may
// be destroyed before the view: the view then drops its widgets, hides and
// stays empty.
class FormView : public QWidget {
    Q_OBJECT
public:
    explicit FormView(ui::Form& form);
    ~FormView() override;

    // Null once the model is destroyed.
    ui::Form* form() const { return form_; }
    // The widget showing a control; null for a timer or a control that is gone.
    QWidget* widgetFor(const ui::Control& control) const;
    // While modal, the window blocks input to every other window of the application.
    void setApplicationModal(bool modal);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void bindControls();
    ControlBinding* bind(ui::Control& control);
    QButtonGroup& optionGroup(const QString& name);
    void applyForm();
    void applyPlace();
    void applyShown();
    void placeChangedByPerson();
    void formDestroyed();

    QPointer<ui::Form> form_;
    QHash<const ui::Control*, QPointer<ControlBinding>> bindings_;
    QHash<QString, QButtonGroup*> optionGroups_;
    bool applying_ = false;
    bool writingPlace_ = false;
};

}  // namespace gui
