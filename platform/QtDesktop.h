// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Desktop.h"

class WindowSystem;

// Desktop services: the user's browser through the display, and the form's
// topmost flag, which the gui view turns into a stays-on-top window.
class QtDesktop : public Desktop {
public:
    // Headless (no display), no page is opened (and none reported as failing).
    explicit QtDesktop(WindowSystem* display = nullptr) : display_(display) {}
    bool openUrl(const QString& url) override;
    void setTopMost(ui::Form& form, bool onTop) override;

private:
    WindowSystem* display_;
};
