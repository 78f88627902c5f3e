// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SerialLine.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The device number of a device file; 0 when there is none.
dev_t deviceAt(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode) ? st.st_rdev : 0;
}

QString whyNotByKind(const struct stat& st) {
    if (!S_ISCHR(st.st_mode)) return QStringLiteral("is not a device");
    if (st.st_rdev == deviceAt("/dev/tty")) return QStringLiteral("is the controlling terminal, not a serial line");
    if (st.st_rdev == deviceAt("/dev/ptmx"))
        return QStringLiteral("is the pseudo-terminal multiplexer, not a serial line");
    return {};
}

}  // namespace

QString SerialLine::whyNot(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return QStringLiteral("cannot be looked at");
    if (const QString why = whyNotByKind(st); !why.isEmpty()) return why;
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) return QStringLiteral("is not a serial line");
    if (::tcgetsid(fd) == ::getsid(0)) return QStringLiteral("is the terminal this driver runs in, not a serial line");
    return {};
}

QString SerialLine::whyNot(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QStringLiteral("is not there") : QString();
    if (const QString why = whyNotByKind(st); !why.isEmpty()) return why;
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    const QString why = whyNot(fd);
    ::close(fd);
    return why;
}
