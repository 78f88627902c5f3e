// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LogFile.h"

#include <QDir>
#include <QFileInfo>

LogFile::LogFile(QString path, qint64 maxBytes, int keptFiles)
    : path_(std::move(path)), maxBytes_(maxBytes), keptFiles_(keptFiles) {
    open();
}

// A relative XDG_STATE_HOME is to be ignored, as the XDG rules say.
QString LogFile::folder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + "/.local/state";
    return state + "/varno-dravo";
}

void LogFile::open() {
    file_.setFileName(path_);
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        failure_ = "cannot make the folder " + QFileInfo(path_).absolutePath();
    else if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        failure_ = "cannot open " + path_ + ": " + file_.errorString();
    else
        failure_.clear();
    size_ = file_.isOpen() ? file_.size() : 0;
}

void LogFile::write(const QString& line) {
    if (!file_.isOpen()) return;
    const QByteArray bytes = line.toUtf8() + '\n';
    if (size_ > 0 && size_ + bytes.size() > maxBytes_) moveAside();
    if (!file_.isOpen()) return;
    if (file_.write(bytes) != bytes.size()) failure_ = "cannot write " + path_ + ": " + file_.errorString();
    size_ += bytes.size();
}

void LogFile::moveAside() {
    file_.close();
    QFile::remove(path_ + '.' + QString::number(keptFiles_));
    for (int n = keptFiles_ - 1; n >= 1; --n)
        QFile::rename(path_ + '.' + QString::number(n), path_ + '.' + QString::number(n + 1));
    if (keptFiles_ > 0)
        QFile::rename(path_, path_ + ".1");
    else
        QFile::remove(path_);
    open();
}
