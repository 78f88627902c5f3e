// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtDesktop.h"

#include "platform/WindowSystem.h"
#include "ui/Form.h"

bool QtDesktop::openUrl(const QString& url) {
    return !display_ || display_->openUrl(url);
}

void QtDesktop::setTopMost(ui::Form& form, bool onTop) {
    form.setTopMost(onTop);
}
