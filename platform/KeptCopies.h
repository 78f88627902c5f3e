// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Copies of a file kept beside it before it is replaced, under its name
// with the time of the copy added ("settings.ini.kept-20260101-120000-000"):
// the newest few, oldest removed, so that a client asking again and again
// does not fill the folder. A copy the same as the newest is not made again.
struct KeptCopies {
    // How many copies of a file are kept.
    static constexpr int kKept = 5;

    // Copies the file and says where; throws ProfileError when it cannot.
    static QString keep(const QString& path);
    // The copies of the file, oldest first: only names of that form, so
    // that a file a person named "settings.ini.kept-old" stays.
    static QStringList of(const QString& path);
};
