// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

// A file of lines that stays bounded: a line that would take it past its
// size first moves it to NAME.1 (NAME.1 to NAME.2, and so on, the oldest
// kept one dropped) and begins a new one. Each line is written at once,
// so a crash loses none. A file that cannot be written is told by
// failure(), and its lines are dropped: the driver goes on without it.
class LogFile {
public:
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;  // a file this long is moved aside
    static constexpr int kKeptFiles = 3;                  // moved-aside files kept, NAME.1 the newest

    explicit LogFile(QString path, qint64 maxBytes = kMaxBytes, int keptFiles = kKeptFiles);
    void write(const QString& line);
    const QString& path() const { return path_; }
    // Why lines are not written; empty while they are.
    const QString& failure() const { return failure_; }

    // Where logs go: $XDG_STATE_HOME/varno-dravo, by default
    // ~/.local/state/varno-dravo.
    static QString folder();

private:
    void open();
    void moveAside();

    QString path_;
    qint64 maxBytes_;
    int keptFiles_;
    QFile file_;
    qint64 size_ = 0;
    QString failure_;
};
