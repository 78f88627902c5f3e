#include "web/HandBoxPage.h"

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

// Read once, at the first request.
const std::map<QString, PageFile>& pageFiles() {
    static const std::map<QString, PageFile> files{
        {"handbox.html", {"text/html; charset=utf-8", resource("handbox.html")}},
        {"handbox.css", {"text/css; charset=utf-8", resource("handbox.css")}},
        {"handbox.js", {"text/javascript; charset=utf-8", resource("handbox.js")}},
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
