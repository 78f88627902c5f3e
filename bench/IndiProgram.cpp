// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/IndiProgram.h"

#include "support/TestHome.h"

#include <QDeadlineTimer>
#include <QFile>

#include <stdexcept>

namespace {

// Longest wait for an answer; under valgrind, or a link on a controller
// that answers 1.5 s late, takes about half a minute.
constexpr int kAnswerMs = 90'000;
constexpr int kStopMs = 10'000;  // a clean end stores the position and ends the simulator

}  // namespace

IndiProgram::IndiProgram(const Start& start) {
    process_.setStandardErrorFile(dir_.filePath("stderr.txt"));
    const QStringList command = start.wrapper + QStringList{start.program};
    startInTestHome(process_, command.first(), command.mid(1), start.environment);
    if (!process_.waitForStarted(kAnswerMs)) throw std::runtime_error("cannot start " + start.program.toStdString());
}

IndiProgram::~IndiProgram() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(kStopMs)) process_.kill();
    process_.waitForFinished(kStopMs);
}

void IndiProgram::send(const QByteArray& xml) {
    process_.write(xml);
    if (!process_.waitForBytesWritten(kAnswerMs)) throw std::runtime_error("cannot write to an INDI program");
}

void IndiProgram::readMore() {
    if (!process_.waitForReadyRead(kAnswerMs))
        throw std::runtime_error("an INDI program did not answer: " + errorOutput().right(2000).toStdString());
    unread_ += process_.readAllStandardOutput();
    whole_ += indi_stream::takeWhole(unread_);
}

void IndiProgram::readAvailable() {
    while (process_.waitForReadyRead(0)) unread_ += process_.readAllStandardOutput();
    whole_ += indi_stream::takeWhole(unread_);
}

indi_stream::Element IndiProgram::waitFor(const std::function<bool(const indi_stream::Element&)>& fits) {
    for (;;) {
        while (!whole_.isEmpty()) {
            const indi_stream::Element next = whole_.takeFirst();
            if (fits(next)) return next;
        }
        readMore();
    }
}

void IndiProgram::takeUnread() {
    readAvailable();
    while (!unread_.isEmpty()) readMore();
    whole_.clear();
}

void IndiProgram::takeFor(std::chrono::milliseconds time) {
    const QDeadlineTimer deadline(time);
    while (!deadline.hasExpired()) {
        if (process_.waitForReadyRead(int(deadline.remainingTime()))) unread_ += process_.readAllStandardOutput();
    }
    takeUnread();
}

QString IndiProgram::errorOutput() const {
    QFile file(dir_.filePath("stderr.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

std::function<bool(const indi_stream::Element&)> element(const QByteArray& tag, const QByteArray& name,
                                                         const QByteArray& state) {
    return [=](const indi_stream::Element& e) {
        return e.tag() == tag && e.attribute("name") == name && (state.isEmpty() || e.attribute("state") == state);
    };
}
