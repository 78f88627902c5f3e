// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

#include <memory>

// The application object. Headless, a core one: nothing is drawn, and it
// costs less. Otherwise a widgets one on the display; when the display
// cannot be opened (an old DISPLAY in an ssh session, an X server that has
// ended), one on Qt's offscreen platform instead of Qt's abort, with
// displayFailed set, so that the caller can run headless.
struct Application {
    std::unique_ptr<QCoreApplication> app;
    bool displayFailed = false;
};

Application makeApplication(bool headless, int& argc, char** argv);

// Whether the environment names a display at all.
bool hasDisplay();
// The display the environment names, as a person knows it (":0", "wayland-0").
QString displayName();
