// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/ViewManager.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QPointer>

#include <memory>
#include <vector>

class QMessageBox;

// The display through Qt's widgets: the forms' windows (gui::ViewManager),
// message boxes, the primary screen and the user's browser.
//
//     QtWindowSystem display;                 // on the QApplication that exists
//     QtRuntime runtime(&display);       // boxes drawn, the screen measured
class QtWindowSystem : public WindowSystem {
public:
    // On the application object that exists, or on the one given, which it
    // owns and destroys last; failed as WindowSystem::failed() says.
    explicit QtWindowSystem(std::unique_ptr<QApplication> owned = {}, bool failed = false);
    ~QtWindowSystem() override;
    QtWindowSystem(const QtWindowSystem&) = delete;
    QtWindowSystem& operator=(const QtWindowSystem&) = delete;

    QString platformName() const override;
    bool failed() const override { return failed_; }
    void show(ui::Form& form) override;
    void setModal(ui::Form& form, bool modal) override;
    bool raise(ui::Form& form) override;
    bool runBox(Box kind, const QString& title, const QString& text) override;
    void endBoxes() override;
    double logicalDpi() const override;
    QRect availableArea() const override;
    bool openUrl(const QString& url) override;

    gui::ViewManager& views() { return views_; }

private:
    std::unique_ptr<QApplication> app_;
    bool failed_;
    gui::ViewManager views_;
    std::vector<QPointer<QMessageBox>> openBoxes_;
};
