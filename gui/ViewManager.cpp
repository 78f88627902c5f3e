// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ViewManager.h"

#include "gui/AppIcon.h"
#include "gui/FormView.h"

#include <QApplication>

namespace gui {

// Every window of the application carries the driver's icon, the message
// boxes too, from the moment there are windows.
ViewManager::ViewManager() {
    QApplication::setWindowIcon(applicationIcon());
}

ViewManager::~ViewManager() {
    for (const QPointer<FormView>& view : made_) delete view.data();
}

FormView& ViewManager::show(ui::Form& form) {
    if (FormView* existing = view(form)) return *existing;
    auto* created = new FormView(form);
    views_[&form] = created;
    made_.emplace_back(created);
    connect(&form, &QObject::destroyed, this, [this, key = &form] { forget(key); });
    return *created;
}

void ViewManager::setModal(ui::Form& form, bool modal) {
    show(form).setApplicationModal(modal);
}

FormView* ViewManager::view(const ui::Form& form) const {
    const auto found = views_.find(&form);
    return found == views_.end() ? nullptr : found->second;
}

// Deferred, because the form may go while one of its view's own events is
// being handled further up the stack.
void ViewManager::forget(const ui::Form* form) {
    const auto found = views_.find(form);
    if (found == views_.end()) return;
    found->second->deleteLater();
    views_.erase(found);
    std::erase_if(made_, [](const QPointer<FormView>& view) { return view.isNull(); });
}

}  // namespace gui
