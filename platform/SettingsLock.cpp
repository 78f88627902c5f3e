// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SettingsLock.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same file by any of its names: a link or a relative path meets the
// driver that named it otherwise.
QString lockPathFor(const QString& settingsFile) {
    const QFileInfo info(settingsFile);
    const QString canonical = info.canonicalFilePath();
    return (canonical.isEmpty() ? info.absoluteFilePath() : canonical) + QStringLiteral(".lock");
}

qint64 readHolder(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    return QByteArray(text, int(n)).trimmed().toLongLong();
}

// Best effort, so the caller may leave the outcome: without the id, the
// next driver is told only that one holds the file. Written over the last
// holder's id, then cut to its own length: a file that keeps its length
// (the same number of digits) is not truncated at all, which costs
// milliseconds on a busy disk.
bool writeHolder(int fd) {
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    return ::pwrite(fd, pid.constData(), pid.size(), 0) == pid.size() && ::ftruncate(fd, pid.size()) == 0;
}

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The lock is only ever taken on a regular file of its own: through a link
// the driver would truncate, and write its id into, whatever the link names.
// Not followed, and not waited for (a FIFO, a device), so nothing is
// touched but the lock's own file. Close-on-exec: the simulator child must
// not keep the lock after the driver.
int openLockFile(const QString& path, QString& failure) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) {
        failure = errno == ELOOP ? QStringLiteral("it is a symbolic link, not a regular file") : systemReason();
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        failure = QStringLiteral("it is not a regular file");
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

SettingsLock::SettingsLock(const QString& settingsFile) : lockFile_(lockPathFor(settingsFile)) {
    QDir().mkpath(QFileInfo(lockFile_).absolutePath());
    fd_ = openLockFile(lockFile_, failure_);
    if (fd_ < 0) return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            state_ = State::HeldByAnother;
            holder_ = readHolder(fd_);
        } else {
            failure_ = systemReason();
        }
        ::close(fd_);
        fd_ = -1;
        return;
    }
    state_ = State::Held;
    writeHolder(fd_);
}

SettingsLock::~SettingsLock() {
    if (fd_ >= 0) ::close(fd_);
}

QString settingsInUseMessage(const SettingsLock& lock, const QString& settingsFile) {
    const QString who = lock.holder() > 0 ? QStringLiteral("another VARNO DRAVO driver (process %1)").arg(lock.holder())
                                          : QStringLiteral("another VARNO DRAVO driver");
    return QStringLiteral(
               "%1 already uses the settings file %2; end it first, or start this one "
               "with --settings FILE for a file of its own")
        .arg(who, settingsFile);
}
