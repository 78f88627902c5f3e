// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace web {

// The HTML of /handbox: a page that draws whatever forms the driver sends
// over its WebSocket (socketPort, on the page's own host) and sends a
// person's input back. It needs nothing from elsewhere.
QString handBoxPage(quint16 socketPort);

// A file the page loads beside it (/handbox/<name>: its style, its
// scripts, the look all pages share), or nullopt for any other name.
struct PageFile {
    QByteArray contentType;
    QByteArray body;
};
std::optional<PageFile> handBoxPageFile(const QString& name);

}  // namespace web
