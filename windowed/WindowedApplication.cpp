// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowed/WindowedApplication.h"

#include <QGuiApplication>

namespace {

const QByteArray kPlatformVariable = "QT_QPA_PLATFORM";
const QByteArray kOffscreen = "offscreen";

// The platforms Qt would try, then the offscreen one, which always opens.
// A platform the person chose is theirs: it gets no fallback.
QByteArray platformsToTry() {
    if (qEnvironmentVariableIsSet(kPlatformVariable)) return qgetenv(kPlatformVariable);
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qgetenv("XDG_SESSION_TYPE") == "wayland";
    return (wayland ? "wayland;xcb;" : "xcb;") + kOffscreen;
}

// Qt's own lines about the platform it could not open; the caller says it
// in one line of its own.
QtMessageHandler qtHandler = nullptr;
void withoutPlatformLines(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (context.category && QByteArray(context.category).startsWith("qt.qpa.")) return;
    qtHandler(type, context, text);
}

}  // namespace

std::unique_ptr<QApplication> makeWindowedApplication(int& argc, char** argv, bool& failed) {
    const QByteArray chosen = qgetenv(kPlatformVariable);
    const bool chosenByPerson = qEnvironmentVariableIsSet(kPlatformVariable);
    // Set for Qt alone: the programs the driver starts see the person's own.
    qputenv(kPlatformVariable, platformsToTry());
    qtHandler = qInstallMessageHandler(withoutPlatformLines);
    auto windowed = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(qtHandler);
    if (chosenByPerson)
        qputenv(kPlatformVariable, chosen);
    else
        qunsetenv(kPlatformVariable);
    failed = !chosenByPerson && QGuiApplication::platformName() == QString::fromLatin1(kOffscreen);
    windowed->setQuitOnLastWindowClosed(false);
    return windowed;
}
