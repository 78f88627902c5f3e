// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Symlink.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

bool isSymlink(const QByteArray& path) {
    struct stat info {};
    return lstat(path.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool exists(const QByteArray& path) {
    struct stat info {};
    return lstat(path.constData(), &info) == 0;
}

QByteArray linkTarget(const QByteArray& path) {
    char target[4096];
    const ssize_t length = readlink(path.constData(), target, sizeof target);
    return length < 0 ? QByteArray() : QByteArray(target, static_cast<int>(length));
}

}  // namespace

Symlink::Symlink(const QString& path, const QString& target)
    : path_(QFile::encodeName(path)), target_(QFile::encodeName(target)) {
    if (isSymlink(path_)) ::unlink(path_.constData());
    if (exists(path_))
        throw std::runtime_error("cannot place the link: " + path_.toStdString() + " exists and is not a symlink");
    if (symlink(target_.constData(), path_.constData()) != 0)
        throw std::runtime_error("cannot place the link " + path_.toStdString() + ": " + std::strerror(errno));
}

Symlink::~Symlink() {
    if (isSymlink(path_) && linkTarget(path_) == target_) ::unlink(path_.constData());
}

}  // namespace sim
