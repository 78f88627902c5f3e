// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LogFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList linesIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// A line of 9 characters and its end: ten to the line.
QString line(int n) {
    return QStringLiteral("line %1").arg(n, 4, 10, QChar(u'0'));
}

TEST(LogFile, StaysWithinItsBoundKeepingTheNewestLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath("logs/varno-dravo.log");
    {
        LogFile log(path, 100, 2);
        ASSERT_TRUE(log.failure().isEmpty()) << log.failure().toStdString();
        for (int n = 0; n < 45; ++n) log.write(line(n));
    }
    EXPECT_EQ(linesIn(path), QStringList({line(40), line(41), line(42), line(43), line(44)}));
    EXPECT_EQ(linesIn(path + ".1").first(), line(30));
    EXPECT_EQ(linesIn(path + ".2"), QStringList({line(20), line(21), line(22), line(23), line(24), line(25), line(26),
                                                 line(27), line(28), line(29)}));
    EXPECT_FALSE(QFile::exists(path + ".3"));
    for (const QString& kept : {path, path + ".1", path + ".2"}) EXPECT_LE(QFile(kept).size(), 100);

    LogFile again(path, 100, 2);
    again.write(line(45));
    EXPECT_EQ(linesIn(path).last(), line(45)) << "a new run goes on in the same file";
}

TEST(LogFile, AFileThatCannotBeMadeIsToldAndItsLinesDropped) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    LogFile log(dir.filePath("not-a-folder/varno-dravo.log"));
    EXPECT_FALSE(log.failure().isEmpty());
    log.write("nowhere");
}

TEST(LogFile, FolderFollowsXdgStateHome) {
    const QByteArray before = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(LogFile::folder(), "/somewhere/state/varno-dravo");
    qputenv("XDG_STATE_HOME", "relative/state");
    EXPECT_EQ(LogFile::folder(), QDir::homePath() + "/.local/state/varno-dravo");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(LogFile::folder(), QDir::homePath() + "/.local/state/varno-dravo");
    if (!before.isEmpty()) qputenv("XDG_STATE_HOME", before);
}

}  // namespace
