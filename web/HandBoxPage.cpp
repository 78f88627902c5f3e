// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/HandBoxPage.h"

#include "alpaca/PageLook.h"

#include <QFile>

#include <map>

// Q_INIT_RESOURCE declares the resource's init function, so it must stand
// outside any namespace. The resource lives in a static library, whose
// unreferenced objects the linker drops.
static void initPageResource() {
    Q_INIT_RESOURCE(handbox);
}

namespace web {

namespace {

QByteArray resource(const QString& name) {
    initPageResource();
    QFile file(":/handbox/" + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

const QByteArray kStyle = "text/css; charset=utf-8";
const QByteArray kScript = "text/javascript; charset=utf-8";

// Read once, at the first request. The look is the one all the driver's
// pages share.
const std::map<QString, PageFile>& pageFiles() {
    static const std::map<QString, PageFile> files{
        {"handbox.html", {"text/html; charset=utf-8", resource("handbox.html")}},
        {"handbox.css", {kStyle, resource("handbox.css")}},
        {"handbox.js", {kScript, resource("handbox.js")}},
        {"layout.js", {kScript, resource("layout.js")}},
        {"look.css", {kStyle, alpaca::lookStyle()}},
        {"look.js", {kScript, alpaca::lookScript()}},
    };
    return files;
}

}  // namespace

QString handBoxPage(quint16 socketPort) {
    return QString::fromUtf8(pageFiles().at("handbox.html").body)
        .replace(QStringLiteral("@SOCKET_PORT@"), QString::number(socketPort));
}

std::optional<PageFile> handBoxPageFile(const QString& name) {
    if (name == QLatin1String("handbox.html")) return std::nullopt;
    const auto it = pageFiles().find(name);
    if (it == pageFiles().end()) return std::nullopt;
    return it->second;
}

}  // namespace web
