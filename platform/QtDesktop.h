// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Desktop.h"

// Desktop services through Qt: the user's browser, and the form's topmost
// flag, which the gui view turns into a stays-on-top window.
class QtDesktop : public Desktop {
public:
    // Headless, no page is opened (and none reported as failing).
    explicit QtDesktop(bool headless = false) : headless_(headless) {}
    bool openUrl(const QString& url) override;
    void setTopMost(ui::Form& form, bool onTop) override;

private:
    bool headless_;
};
