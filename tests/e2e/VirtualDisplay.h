#pragma once

#include "e2e/RealTime.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// An X server of its own (Xvfb, no window manager) and xdotool to press
// keys and click on it as a person would.
class VirtualDisplay {
public:
    static bool available() {
        return !QStandardPaths::findExecutable("Xvfb").isEmpty() &&
               !QStandardPaths::findExecutable("xdotool").isEmpty();
    }

    // Starts the server on the first free display from :90.
    bool start() {
        for (int number = 90; number < 110; ++number) {
            if (QFile::exists(QString("/tmp/.X%1-lock").arg(number))) continue;
            name_ = ":" + QString::number(number);
            server_.start("Xvfb", {name_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
            const QString socket = QString("/tmp/.X11-unix/X%1").arg(number);
            if (waitFor([&] { return QFile::exists(socket) || server_.state() == QProcess::NotRunning; },
                        kStartMs) &&
                server_.state() == QProcess::Running)
                return true;
        }
        return false;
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
