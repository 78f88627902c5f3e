// SPDX-License-Identifier: GPL-3.0-or-later
// The copies of the settings file kept before INDI's defaults replace
// what it sets: the newest few, however often a client asks.

#include "platform/KeptCopies.h"
#include "platform/IniProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kId = QStringLiteral("VARNO_DRAVO.Focuser");

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

}  // namespace

// Copies made in the same millisecond each have their own name; files a
// person named like them, and a copy named to the second by an older
// driver, are told apart.
TEST(KeptCopies, TheNewestFewAreKeptAndTheOlderRemoved) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    const QString olderDriversCopy = path + ".kept-20000101-120000";
    const QStringList persons = {path + ".kept-before-the-upgrade", path + ".bad-20260101-120000"};
    touch(olderDriversCopy);
    for (const QString& name : persons) touch(name);
    IniProfile profile(path);
    QStringList kept;
    for (int i = 0; i < KeptCopies::kKept + 2; ++i) {
        profile.writeValue(kId, "MaxStep", QString::number(i));
        kept << profile.keepCopy(kId);
    }
    EXPECT_EQ(KeptCopies::of(path), kept.mid(2));
    for (int i = 2; i < kept.size(); ++i)
        EXPECT_TRUE(contentsOf(kept[i]).contains("MaxStep=" + QByteArray::number(i))) << kept[i].toStdString();
    EXPECT_FALSE(QFile::exists(kept[0]));
    EXPECT_FALSE(QFile::exists(olderDriversCopy));
    for (const QString& name : persons) EXPECT_TRUE(QFile::exists(name)) << name.toStdString();
}

// A client asking again and again keeps the settings as they first were.
TEST(KeptCopies, SettingsTheSameAsTheNewestCopyAreNotCopiedAgain) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    IniProfile profile(path);
    profile.writeValue(kId, "MaxStep", "20000");
    const QString first = profile.keepCopy(kId);
    profile.writeValue(kId, "MaxStep", "36000");
    const QString defaults = profile.keepCopy(kId);
    for (int i = 0; i < KeptCopies::kKept + 2; ++i) EXPECT_EQ(profile.keepCopy(kId), defaults);
    EXPECT_EQ(KeptCopies::of(path), QStringList({first, defaults}));
}
