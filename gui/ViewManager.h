// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Form.h"

#include <QObject>
#include <QPointer>

#include <unordered_map>
#include <vector>

namespace gui {

class FormView;

// The application's windows: one FormView per form, made when the form is
// first shown and destroyed with the manager, or soon after its form.
//
//     gui::ViewManager views;
//     views.show(handBox);                       // window follows handBox.visible()
//     runtime.onModal = [&views](ui::Form& form, bool modal) { views.setModal(form, modal); };
class ViewManager : public QObject {
public:
    ViewManager();
    ~ViewManager() override;

    // The form's view, made at the first call. It shows and hides as the
    // form's visible() says, now and later.
    FormView& show(ui::Form& form);
    // Makes the form's view application-modal (true) or modeless again
    // (false); made first when the form has none. Fits QtRuntime::onModal.
    void setModal(ui::Form& form, bool modal);
    // The form's view, or null before show().
    FormView* view(const ui::Form& form) const;

private:
    void forget(const ui::Form* form);

    std::unordered_map<const ui::Form*, FormView*> views_;
    // Every view made, those whose form has gone included, for the destructor.
    std::vector<QPointer<FormView>> made_;
};

}  // namespace gui
