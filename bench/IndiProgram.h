// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/IndiStream.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

// A program that speaks INDI on its standard input and output, started as
// indiserver starts a driver: this driver (indi_varno_dravo), another
// driver beside it (indi_simulator_focus) or the pipe's floor (floor-indi).
// It runs in a home of its own (startInTestHome). A blocking client for
// the thread that made it; its standard error is kept in a file. Its input
// is closed when it goes, as indiserver's going closes it, and it is
// killed if it does not end.
class IndiProgram {
public:
    struct Start {
        QString program;
        // What its environment starts from; the home folders are its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A program it runs under (valgrind and its options).
        QStringList wrapper{};
    };
    // Throws std::runtime_error when it does not start.
    explicit IndiProgram(const Start& start);
    ~IndiProgram();
    IndiProgram(const IndiProgram&) = delete;
    IndiProgram& operator=(const IndiProgram&) = delete;

    void send(const QByteArray& xml);
    // Waits for the first whole element that fits and returns it; the
    // elements before it are taken and dropped. Throws when none comes in time.
    indi_stream::Element waitFor(const std::function<bool(const indi_stream::Element&)>& fits);
    // Takes what has come and waits for the rest of an element that has
    // begun, so that nothing it sent is left unread.
    void takeUnread();
    // Takes whatever comes for the given time: the answers of a request
    // that comes as many elements, such as a CONNECT's definitions.
    void takeFor(std::chrono::milliseconds time);

    qint64 pid() const { return process_.processId(); }
    QString errorOutput() const;

private:
    // Waits for more output; throws when none comes in time.
    void readMore();
    // Reads what the pipe holds now, without waiting.
    void readAvailable();

    QTemporaryDir dir_;
    QProcess process_;
    QByteArray unread_;
    QList<indi_stream::Element> whole_;
};

// Fits an element of that tag for that property, in that state when one is given.
std::function<bool(const indi_stream::Element&)> element(const QByteArray& tag, const QByteArray& name,
                                                         const QByteArray& state = {});
