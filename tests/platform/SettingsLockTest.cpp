#include "platform/SettingsLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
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
TEST_F(SettingsLockTest, ALeftLockFileDoesNotBlock) {
    QFile left(settings + ".lock");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("999999\n");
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

}  // namespace
