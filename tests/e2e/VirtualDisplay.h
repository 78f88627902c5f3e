#pragma once

#include "e2e/RealTime.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// The titles of the driver's windows, by which a test finds them.
inline const QString kMessageTitle = QStringLiteral("VARNO DRAVO");
inline const QString kHandBoxTitle = QStringLiteral(" VARNO DRAVO Focuser");

// An X server of its own (Xvfb, no window manager) and xdotool to press
// keys and click on it as a person would.
class VirtualDisplay {
public:
    static bool available() {
        return !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
               !QStandardPaths::findExecutable("xdotool").isEmpty();
    }

    // Starts the server on a display it finds free itself, so tests that
    // run at the same time never share one.
    bool start() {
        server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!waitFor([&] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; },
                     kStartMs) ||
            !server_.canReadLine())
            return false;
        name_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
        return true;
    }

    ~VirtualDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(kStartMs)) server_.kill();
    }

    // The environment for a program to show its windows here: a real
    // platform, not the tests' offscreen one.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.insert("DISPLAY", name_);
        return env;
    }

    // Runs xdotool with these arguments; its standard output.
    QString xdotool(const QStringList& arguments) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start("xdotool", arguments);
        tool.waitForFinished(kStartMs);
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    // The windows now shown whose title is exactly this.
    QStringList windowsTitled(const QString& title) const {
        const QString found =
            xdotool({"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"});
        return found.isEmpty() ? QStringList() : found.split('\n');
    }

private:
    static constexpr int kStartMs = 10000;
    QProcess server_;
    QString name_;
};
