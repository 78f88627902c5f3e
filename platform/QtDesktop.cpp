// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtDesktop.h"

#include "ui/Form.h"

#include <QDesktopServices>
#include <QUrl>

bool QtDesktop::openUrl(const QString& url) {
    if (headless_) return true;
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void QtDesktop::setTopMost(ui::Form& form, bool onTop) {
    form.setTopMost(onTop);
}
