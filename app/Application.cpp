// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"

#include "app/WindowedLibrary.h"

namespace {

const QByteArray kPlatformVariable = "QT_QPA_PLATFORM";

}  // namespace

void prepareHeadless() {
    qputenv(kPlatformVariable, "offscreen");
    // Nothing headless needs glib's event loop, and Qt's own costs less
    // at every wake-up of the 10 ms poll timer.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
}

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty(kPlatformVariable);
}

QString displayName() {
    const QString x11 = qEnvironmentVariable("DISPLAY");
    return x11.isEmpty() ? qEnvironmentVariable("WAYLAND_DISPLAY") : x11;
}

Application makeApplication(bool headless, int& argc, char** argv) {
    Application made;
    if (!headless) {
        const WindowedLibrary library = loadWindowedLibrary();
        if (library.makeWindowSystem) made.display.reset(library.makeWindowSystem(&argc, argv));
        if (!made.display) {
            made.failure = "cannot load the windows: " +
                           (library.failure.isEmpty() ? QStringLiteral("its library made none") : library.failure);
            prepareHeadless();
        } else if (made.display->failed()) {
            made.failure = "cannot open display " + displayName();
        }
    }
    if (!made.display) made.core = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("varno-dravo");
    return made;
}
