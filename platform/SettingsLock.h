// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// One driver per settings file: a lock on a file beside it (<file>.lock)
// that holds the process id of the driver that has it. The kernel lets go
// of the lock when that process ends, however it ends, so a lock left by
// a killed driver blocks no one; the file itself stays.
class SettingsLock {
public:
    enum class State { Held, HeldByAnother, Unavailable };

    // Tries once, at once: never waits for another driver.
    explicit SettingsLock(const QString& settingsFile);
    ~SettingsLock();
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    State state() const { return state_; }
    // The driver that holds it (HeldByAnother); 0 when it has not written
    // its id yet.
    qint64 holder() const { return holder_; }
    QString lockFile() const { return lockFile_; }
    // Why there is no lock to be had (Unavailable): the system's reason, or
    // that the lock's path is a link or no regular file (then left alone).
    QString failure() const { return failure_; }

private:
    QString lockFile_;
    int fd_ = -1;
    State state_ = State::Unavailable;
    qint64 holder_ = 0;
    QString failure_;
};

// What the person is told when another driver holds the lock.
QString settingsInUseMessage(const SettingsLock& lock, const QString& settingsFile);
