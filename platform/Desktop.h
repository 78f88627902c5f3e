// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace ui {
class Form;
}

// Desktop services the windows use.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Opens a web address in the user's browser; false when nothing could open it.
    virtual bool openUrl(const QString& url) = 0;
    // Keeps a window above all others, or releases it.
    virtual void setTopMost(ui::Form& form, bool onTop) = 0;
};
