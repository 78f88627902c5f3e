// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KeptCopies.h"

#include "platform/Profile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// To the millisecond, so that names sort as the copies were made; copies
// named to the second only are taken too.
const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
const QString kInfix = QStringLiteral(".kept-");

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Now, or just after the newest copy when that is as late: a copy made in
// the same millisecond is not written over.
QDateTime timeOfNewCopy(const QStringList& copies) {
    const QDateTime now = QDateTime::currentDateTime();
    if (copies.isEmpty()) return now;
    const QDateTime newest = QDateTime::fromString(copies.last().section(kInfix, -1), kTimeFormat);
    return newest.isValid() ? std::max(now, newest.addMSecs(1)) : now;
}

}  // namespace

QStringList KeptCopies::of(const QString& path) {
    const QFileInfo file(path);
    const QRegularExpression copyName('^' + QRegularExpression::escape(file.fileName() + kInfix) +
                                      QStringLiteral(R"(\d{8}-\d{6}(-\d{3})?$)"));
    QStringList copies = file.dir().entryList(QDir::Files, QDir::Name).filter(copyName);
    for (QString& copy : copies) copy = path + copy.mid(file.fileName().size());
    return copies;
}

QString KeptCopies::keep(const QString& path) {
    QStringList copies = of(path);
    if (!copies.isEmpty() && contentsOf(copies.last()) == contentsOf(path)) return copies.last();
    const QString kept = path + kInfix + timeOfNewCopy(copies).toString(kTimeFormat);
    if (!QFile::copy(path, kept))
        throw ProfileError(
            QStringLiteral("Cannot keep a copy of the settings file %1 as %2").arg(path, kept).toStdString());
    copies << kept;
    while (copies.size() > kKept) QFile::remove(copies.takeFirst());
    return kept;
}
