// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/PageLook.h"

#include <QFile>
#include <QString>

// Q_INIT_RESOURCE declares the resource's init function, so it must stand
// outside any namespace. The resource lives in a static library, whose
// unreferenced objects the linker drops.
static void initLookResource() {
    Q_INIT_RESOURCE(look);
}

namespace alpaca {

namespace {

QByteArray resource(const QString& name) {
    initLookResource();
    QFile file(":/look/" + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace

// Read once, at the first page.
QByteArray lookStyle() {
    static const QByteArray style = resource("look.css");
    return style;
}

QByteArray lookScript() {
    static const QByteArray script = resource("look.js");
    return script;
}

}  // namespace alpaca
