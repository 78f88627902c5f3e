// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

// The application object. Headless, a core one: nothing is drawn, and it
// costs less, as the windowed library and the graphical libraries behind
// it are never loaded. Otherwise the display, from that library, which
// owns a widgets application object on it. When the display cannot be
// opened (Qt's offscreen platform in its place) or the library cannot be
// loaded, failure says why, so that the caller can run headless.
struct Application {
    std::unique_ptr<QCoreApplication> core;
    std::unique_ptr<WindowSystem> display;
    QString failure;
};

Application makeApplication(bool headless, int& argc, char** argv);

// What a headless process asks of Qt, set before its application object:
// the offscreen platform, and Qt's own event loop, not glib's.
void prepareHeadless();

// Whether the environment names a display at all.
bool hasDisplay();
// The display the environment names, as a person knows it (":0", "wayland-0").
QString displayName();
