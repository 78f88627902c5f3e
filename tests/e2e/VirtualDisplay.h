// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "e2e/RealTime.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

// The titles of the driver's windows, by which a test finds them.
inline const QString kMessageTitle = QStringLiteral("VARNO DRAVO");
inline const QString kHandBoxTitle = QStringLiteral(" VARNO DRAVO Focuser");

// An X server of its own (Xvfb, no window manager unless started) and
// xdotool to press keys and click on it as a person would.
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
        if (!waitFor([&] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; }, kStartMs) ||
            !server_.canReadLine())
            return false;
        name_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
        return true;
    }

    static bool windowManagerAvailable() {
        return !QStandardPaths::findExecutable("openbox").isEmpty() &&
               !QStandardPaths::findExecutable("xprop").isEmpty();
    }

    // A window manager on it (openbox, with a home of its own), for what
    // only a window manager does: minimise, raise, focus. Waits until it
    // has taken the screen.
    bool startWindowManager() {
        QProcessEnvironment env = environment();
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            env.insert(name, windowManagerHome_.path());
        windowManager_.setProcessEnvironment(env);
        windowManager_.setProcessChannelMode(QProcess::MergedChannels);
        windowManager_.start("openbox", {"--sm-disable"});
        return waitFor([&] { return !rootProperty("_NET_SUPPORTING_WM_CHECK").isEmpty(); }, kStartMs);
    }

    // What the window manager said, for a failure's report.
    QString windowManagerOutput() { return QString::fromLocal8Bit(windowManager_.readAll()); }

    // A property of the root window, or of a window, as xprop prints its value.
    QString rootProperty(const QString& name) const { return property({"-root"}, name); }
    QString windowProperty(const QString& window, const QString& name) const { return property({"-id", window}, name); }

    ~VirtualDisplay() {
        if (windowManager_.state() != QProcess::NotRunning) {
            windowManager_.terminate();
            if (!windowManager_.waitForFinished(kStartMs)) windowManager_.kill();
        }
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
    // The text after "=" (or ":"); empty when the property is not set.
    QString property(const QStringList& target, const QString& name) const {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start("xprop", target + QStringList{name});
        tool.waitForFinished(kStartMs);
        const QString line = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
        if (line.contains("not found") || line.contains("no such atom")) return {};
        const qsizetype at = line.indexOf(QRegularExpression("[=:]"));
        return at < 0 ? QString() : line.mid(at + 1).trimmed();
    }

    static constexpr int kStartMs = 10000;
    QProcess server_;
    QProcess windowManager_;
    QTemporaryDir windowManagerHome_;
    QString name_;
};
