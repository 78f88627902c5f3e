// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IniProfile.h"

#include "StderrCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const QString kId = QStringLiteral("VARNO_DRAVO.Focuser");

class IniProfileTest : public testing::Test {
protected:
    QString path() const { return dir.filePath("settings.ini"); }

    QString fileText() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The file's lines without the header comment.
    QStringList settingLines() const {
        QStringList lines = fileText().split(u'\n');
        lines.removeIf([](const QString& l) { return l.startsWith(u'#'); });
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    void writeFile(const QByteArray& text) const {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    template <typename Fn>
    static std::string profileErrorOf(Fn&& fn) {
        try {
            fn();
        } catch (const ProfileError& e) {
            return e.what();
        }
        return "no ProfileError";
    }

    QTemporaryDir dir;
};

struct Setting {
    const char* subkey;
    const char* key;
    const char* value;
};

TEST_F(IniProfileTest, ValuesReadBackInThisAndInANewProcess) {
    const Setting settings[] = {
        {"", "Position", "20000"},
        {"", "COM PortF", " 3"},
        {"", "DescriptionPosition0", "two\nlines, a \\ and a literal \\n"},
        {"", "Trailing", "value  "},
        {"", "Empty", ""},
        {"Capabilities", "TempMax", "5"},
        {"Capabilities", "Position", "in a subkey"},
    };
    IniProfile writer(path());
    for (const Setting& s : settings) writer.writeValue(kId, s.key, s.value, s.subkey);

    IniProfile reader(path());
    for (IniProfile* profile : {&writer, &reader})
        for (const Setting& s : settings)
            EXPECT_EQ(profile->readValue(kId, s.key, s.subkey), s.value) << s.subkey << "/" << s.key;
    EXPECT_EQ(reader.readValue(kId, "NeverWritten"), "");
    EXPECT_EQ(reader.readValue(kId, "TempMax"), "");
    EXPECT_EQ(reader.readValue(kId, "TempMax", "NoSuchSubkey"), "");
}

TEST_F(IniProfileTest, FileHoldsRootKeysFirstThenSectionsInFirstWrittenOrder) {
    IniProfile profile(path());
    profile.setDeviceType("Focuser");
    profile.registerDriver(kId, "VARNO DRAVO STEPPER Focuser Controller");
    profile.writeValue(kId, "CanHalt", "False", "Capabilities");
    profile.writeValue(kId, "Absolute", "False");
    profile.writeValue(kId, "COM PortF", " 3");
    profile.writeValue(kId, "COM2", "/dev/ttyACM0", "Ports");
    profile.writeValue(kId, "TempMax", "5", "Capabilities");
    profile.writeValue(kId, "Absolute", "True");
    profile.writeValue(kId, "Notes", "a\nb\\c");

    EXPECT_EQ(settingLines(), (QStringList{"Absolute=True", "COM PortF= 3", "Notes=a\\nb\\\\c", "", "[Capabilities]",
                                           "CanHalt=False", "TempMax=5", "", "[Ports]", "COM2=/dev/ttyACM0"}));
    const QString header = fileText().section(u'\n', 0, 0);
    EXPECT_TRUE(header.startsWith(u'#'));
    EXPECT_TRUE(header.contains(kId));
    EXPECT_TRUE(header.contains("VARNO DRAVO STEPPER Focuser Controller"));
}

TEST_F(IniProfileTest, HandEditedFileIsReadAndItsJunkLinesAreWarnedAbout) {
    writeFile(
        "# my notes\n"
        "\n"
        "Position=123\n"
        "this line is junk\n"
        "  [ Capabilities ]  \r\n"
        "TempMax=7.5\r\n"
        "=no key\n"
        "Odd\\Escape=a\\tb\\\n");
    StderrCapture err;
    IniProfile profile(path());
    EXPECT_EQ(profile.readValue(kId, "Position"), "123");
    EXPECT_EQ(profile.readValue(kId, "TempMax", "Capabilities"), "7.5");
    EXPECT_EQ(profile.readValue(kId, "Odd\\Escape", "Capabilities"), "a\\tb\\");
    const QStringList warnings = err.text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(warnings.size(), 2) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith(path() + ":4:"));
    EXPECT_TRUE(warnings[1].startsWith(path() + ":7:"));

    profile.writeValue(kId, "Position", "5");
    IniProfile reread(path());
    EXPECT_EQ(reread.readValue(kId, "Position"), "5");
    EXPECT_EQ(reread.readValue(kId, "TempMax", "Capabilities"), "7.5");
}

TEST_F(IniProfileTest, EveryWriteLeavesTheWholeFileAndNothingElse) {
    IniProfile profile(path());
    for (int i = 0; i < 40; ++i) {
        profile.writeValue(kId, QString("Key%1").arg(i), QString::number(i * 7),
                           i % 3 ? QString() : QString("Sub%1").arg(i % 2));
        IniProfile reread(path());
        for (int j = 0; j <= i; ++j)
            ASSERT_EQ(reread.readValue(kId, QString("Key%1").arg(j), j % 3 ? QString() : QString("Sub%1").arg(j % 2)),
                      QString::number(j * 7))
                << "after write " << i;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.ini"});
}

TEST_F(IniProfileTest, DefaultFileIsPerDriverIdUnderXdgConfigHome) {
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + "/varno-dravo/" + kId + ".ini";
    ASSERT_FALSE(qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
    EXPECT_EQ(IniProfile::defaultFilePath(kId), expected);

    IniProfile profile;
    profile.writeValue(kId, "RegVer", "6.0.0");
    profile.writeValue("Other.Driver", "RegVer", "1");
    EXPECT_EQ(IniProfile().readValue(kId, "RegVer"), "6.0.0");
    QFile written(expected);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("\nRegVer=6.0.0\n"));
    EXPECT_TRUE(QFile::exists(IniProfile::defaultFilePath("Other.Driver")));
    QFile::remove(expected);
    QFile::remove(IniProfile::defaultFilePath("Other.Driver"));
}

// The driver goes on with what it was told: the reason is given once, the
// values stay in memory, and a write that succeeds again saves them all.
TEST_F(IniProfileTest, FileThatCannotBeWrittenIsReportedOnceAndTheValuesStayInMemory) {
    const QString blocker = dir.filePath("blocker");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    IniProfile profile(blocker + "/settings.ini");
    QStringList reports;
    profile.onWriteFailure = [&reports](const QString& reason) { reports << reason; };

    profile.writeValue(kId, "Position", "1");
    profile.writeValue(kId, "Temp", "2.5");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(blocker + "/settings.ini")) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains("cannot create the folder " + blocker)) << reports[0].toStdString();
    EXPECT_EQ(profile.readValue(kId, "Position"), "1");

    ASSERT_TRUE(QFile::remove(blocker));
    profile.writeValue(kId, "Position", "3");
    EXPECT_EQ(IniProfile(blocker + "/settings.ini").readValue(kId, "Temp"), "2.5");
    EXPECT_EQ(IniProfile(blocker + "/settings.ini").readValue(kId, "Position"), "3");
}

TEST_F(IniProfileTest, WriteIntoAReadOnlyFolderKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    IniProfile profile(path());
    QStringList reports;
    profile.onWriteFailure = [&reports](const QString& reason) { reports << reason; };
    profile.writeValue(kId, "Position", "1");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    profile.writeValue(kId, "Position", "2");
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(reports.size(), 1);
    EXPECT_EQ(profile.readValue(kId, "Position"), "2");
    EXPECT_EQ(IniProfile(path()).readValue(kId, "Position"), "1");
}

TEST_F(IniProfileTest, FileThatExistsButCannotBeReadThrows) {
    ASSERT_TRUE(QDir().mkpath(path()));  // a folder where the file should be
    IniProfile profile(path());
    const std::string message = profileErrorOf([&] { profile.readValue(kId, "Position"); });
    EXPECT_NE(message.find(path().toStdString()), std::string::npos) << message;
    EXPECT_THROW(profile.writeValue(kId, "Position", "1"), ProfileError);
}

// Whatever value the driver hands it, the writer leaves a file that the
// next start reads whole: a NUL written raw once had every setting go back
// to its default.
TEST_F(IniProfileTest, AnyValueIsWrittenSoThatTheNextStartReadsEveryKey) {
    QString everyControl;
    for (char16_t c = 0; c < 0x20; ++c) everyControl += QChar(c);
    const std::pair<const char*, QString> values[] = {
        {"NUL", QString("a") + QChar(u'\0') + "b"},
        {"every control below the space", everyControl},
        {"DEL and C1 controls", QString("\x7f") + QChar(0x85) + QChar(0x9f)},
        {"a backslash and x, as typed", "C:\\x00\\x41\\x4\\xzz\\"},
        {"an escape's text", "\\n\\r\\\\"},
        {"60,000 characters", QString(60'000, u'w')},
        {"beyond the basic plane", QString::fromUtf8("\xf0\x9f\x94\xad telescope")},
    };
    IniProfile writer(path());
    writer.setDeviceType("Focuser");
    writer.registerDriver(kId, QString("a description\nwith [Lines] and a NUL") + QChar(u'\0'));
    writer.writeValue(kId, "Position", "1234");
    for (const auto& [what, value] : values) writer.writeValue(kId, what, value, "Texts");
    writer.writeValue(kId, "TempMax", "5", "Capabilities");

    StderrCapture err;
    IniProfile reader(path());
    EXPECT_EQ(reader.readValue(kId, "Position"), "1234");
    for (const auto& [what, value] : values) EXPECT_EQ(reader.readValue(kId, what, "Texts"), value) << what;
    EXPECT_EQ(reader.readValue(kId, "TempMax", "Capabilities"), "5");
    EXPECT_TRUE(err.text().isEmpty()) << err.text().toStdString();
    EXPECT_TRUE(QDir(dir.path()).entryList({"settings.ini.bad-*"}, QDir::Files).isEmpty());
}

TEST_F(IniProfileTest, KeysThatWouldNotReadBackAreRefused) {
    IniProfile profile(path());
    const Setting refused[] = {
        {"", "", "x"},          {"", "a=b", "x"},     {"", "two\nlines", "x"}, {"", "#comment", "x"},
        {"", "[section]", "x"}, {"bad]", "key", "x"}, {"", "a\x01key", "x"},   {"sub\tkey", "key", "x"},
    };
    for (const Setting& s : refused)
        EXPECT_THROW(profile.writeValue(kId, s.key, s.value, s.subkey), ProfileError) << s.subkey << "/" << s.key;
    EXPECT_FALSE(QFile::exists(path()));
}

// A file that is no settings file at all is kept aside, never written over.
TEST_F(IniProfileTest, UnreadableFileIsKeptAsideAndTheSettingsStartAnew) {
    const std::pair<QByteArray, const char*> cases[] = {
        {"", "it is empty"},
        {QByteArray("MaxStep=1\0\x01\x02", 12), "it holds NUL bytes"},
        {"Position=\xe9t\xe9\n", "it is not UTF-8 text"},
        {"this is a letter, not settings\n", "it holds no key=value line"},
    };
    for (const auto& [bytes, reason] : cases) {
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        writeFile(bytes);
        StderrCapture stderrText;
        IniProfile profile(path());
        EXPECT_EQ(profile.readValue(kId, "Position"), "") << reason;
        const QString said = stderrText.text();
        EXPECT_TRUE(said.contains(reason)) << said.toStdString();
        const QStringList kept = QDir(dir.path()).entryList({"settings.ini.bad-*"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << reason;
        EXPECT_TRUE(said.contains(kept.first())) << said.toStdString();
        QFile keptFile(dir.filePath(kept.first()));
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(), bytes) << reason;
        profile.writeValue(kId, "Position", "5");
        EXPECT_TRUE(fileText().contains("Position=5")) << reason;
    }
}

// The copy is the file as the person wrote it, comments and all, and a
// later copy under the same name takes a number rather than its place.
TEST_F(IniProfileTest, ACopyUnderAGivenNameIsTheFileAsWrittenAndNeverReplacesAnEarlierOne) {
    const QByteArray written = "# mine\nMaxStep=12345\nAbsolute=True\n";
    writeFile(written);
    IniProfile profile(path());
    EXPECT_EQ(profile.readValue(kId, "MaxStep"), "12345");
    EXPECT_EQ(profile.keepCopyAs(kId, ".before-6.0.0"), path() + ".before-6.0.0");
    profile.writeValue(kId, "MaxStep", "36000");
    EXPECT_EQ(profile.keepCopyAs(kId, ".before-6.0.0"), path() + ".before-6.0.0-2");
    QFile first(path() + ".before-6.0.0");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), written);
}

}  // namespace
