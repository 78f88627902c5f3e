// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SettingsLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct SettingsLockTest : ::testing::Test {
    QTemporaryDir dir;
    QString settings = dir.filePath("settings.ini");
};

TEST_F(SettingsLockTest, TheFirstHoldsItAndTheNextIsToldWhoDoes) {
    const SettingsLock first(settings);
    ASSERT_EQ(first.state(), SettingsLock::State::Held);
    EXPECT_EQ(first.lockFile(), settings + ".lock");
    const SettingsLock second(settings);
    EXPECT_EQ(second.state(), SettingsLock::State::HeldByAnother);
    EXPECT_EQ(second.holder(), qint64(::getpid()));
    EXPECT_EQ(settingsInUseMessage(second, settings),
              QString("another VARNO DRAVO driver (process %1) already uses the settings file %2; end it "
                      "first, or start this one with --settings FILE for a file of its own")
                  .arg(::getpid())
                  .arg(settings));
}

TEST_F(SettingsLockTest, ReleasedWithItsHolder) {
    auto first = std::make_unique<SettingsLock>(settings);
    ASSERT_EQ(first->state(), SettingsLock::State::Held);
    first.reset();
    EXPECT_EQ(SettingsLock(settings).state(), SettingsLock::State::Held);
}

// What a killed driver leaves: the file with its id, and no lock on it.
// The id left is longer than this process's, so none of it may remain.
TEST_F(SettingsLockTest, ALeftLockFileDoesNotBlock) {
    QFile left(settings + ".lock");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("99999999999999999\n");
    left.close();
    const SettingsLock lock(settings);
    EXPECT_EQ(lock.state(), SettingsLock::State::Held);
    QFile written(settings + ".lock");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray::number(qint64(::getpid())) + "\n");
}

TEST_F(SettingsLockTest, TheSameFileByAnotherNameMeetsTheSameLock) {
    { QFile(settings).open(QIODevice::WriteOnly); }
    ASSERT_TRUE(QFile::link(settings, dir.filePath("link.ini")));
    const SettingsLock first(settings);
    ASSERT_EQ(first.state(), SettingsLock::State::Held);
    EXPECT_EQ(SettingsLock(dir.filePath("link.ini")).state(), SettingsLock::State::HeldByAnother);
    EXPECT_EQ(SettingsLock(dir.path() + "/./settings.ini").state(), SettingsLock::State::HeldByAnother);
}

TEST_F(SettingsLockTest, TheFolderOfANewFileIsMadeForIt) {
    const SettingsLock lock(dir.filePath("new/folder/settings.ini"));
    EXPECT_EQ(lock.state(), SettingsLock::State::Held);
    EXPECT_TRUE(QFile::exists(dir.filePath("new/folder/settings.ini.lock")));
}

TEST_F(SettingsLockTest, NoPlaceForTheLockIsSaidWithTheSystemsReason) {
    { QFile(dir.filePath("plain")).open(QIODevice::WriteOnly); }
    const SettingsLock lock(dir.filePath("plain/settings.ini"));
    EXPECT_EQ(lock.state(), SettingsLock::State::Unavailable);
    EXPECT_EQ(lock.failure(), "Not a directory");
}

// Whatever stands at the lock's path that is not a regular file of its own
// is left as it is, and said: a link would have the driver truncate, and
// write its id into, the file it names.
TEST_F(SettingsLockTest, ALockPathThatIsNoRegularFileIsRefusedAndLeftAlone) {
    const QString lockPath = settings + ".lock";
    const QString target = dir.filePath("precious.txt");
    struct Case {
        const char* what;
        std::function<bool()> make;
        const char* failure;
    };
    const Case cases[] = {
        {"a link to a file", [&] { return QFile::link(target, lockPath); },
         "it is a symbolic link, not a regular file"},
        {"a link to nothing", [&] { return QFile::link(dir.filePath("absent"), lockPath); },
         "it is a symbolic link, not a regular file"},
        {"a FIFO", [&] { return ::mkfifo(QFile::encodeName(lockPath).constData(), 0600) == 0; },
         "it is not a regular file"},
    };
    for (const Case& c : cases) {
        QFile::remove(lockPath);
        {
            QFile precious(target);
            ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
            precious.write("keep me\n");
        }
        ASSERT_TRUE(c.make()) << c.what;
        const SettingsLock lock(settings);
        EXPECT_EQ(lock.state(), SettingsLock::State::Unavailable) << c.what;
        EXPECT_EQ(lock.failure(), c.failure) << c.what;
        QFile precious(target);
        ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
        EXPECT_EQ(precious.readAll(), "keep me\n") << c.what;
        EXPECT_FALSE(QFile::exists(dir.filePath("absent"))) << c.what << ": a file was made where the link points";
    }
}

}  // namespace
