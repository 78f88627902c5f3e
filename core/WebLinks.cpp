// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/WebLinks.h"

#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "platform/Desktop.h"
#include "platform/Runtime.h"

namespace {

const TypedKey<QString>& keyOf(WebPage page) {
    switch (page) {
    case WebPage::Maker: return setting::MakerPage;
    case WebPage::ControllerMaker: return setting::ControllerMakerPage;
    case WebPage::Ascom: return setting::AscomPage;
    }
    return setting::AscomPage;
}

QString address(DriverContext& ctx, WebPage page) {
    const TypedKey<QString>& key = keyOf(page);
    const QString stored = settings::read(ctx, key).trimmed();
    return stored.isEmpty() ? QString::fromLatin1(key.firstTimeDefault) : stored;
}

}  // namespace

void OpenUrl(DriverContext& ctx, const QString& url) {
    if (ctx.desktop.openUrl(url)) return;
    ctx.runtime.warningBox(QStringLiteral("VARNO_DRAVO"),
                           QStringLiteral("It doesn't appear that you have a web browser installed "
                                          "on your system."));
}

void openWebPage(DriverContext& ctx, WebPage page) {
    const QString url = address(ctx, page);
    if (!url.isEmpty()) OpenUrl(ctx, url);
}
