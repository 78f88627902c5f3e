#pragma once

#include "platform/QtRuntime.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <functional>

// Where CTest put the programs.
inline QString binDir() {
    const QByteArray dir = qgetenv("DRAVO_BIN_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() + "/../.." : QString(dir);
}

// Serves events on real time until the condition holds or the time is up.
inline bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// The application's runtime, with message boxes recorded as well.
class RecordingRuntime : public QtRuntime {
public:
    RecordingRuntime() : QtRuntime(true) {}
    void messageBox(const QString& text) override {
        messages << text;
        QtRuntime::messageBox(text);
    }
    QStringList messages;
};
