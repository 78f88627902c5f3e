// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SettingsStore.h"
#include "core/DriverError.h"
#include "core/SettingsKeys.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

class SettingsStore : public ::testing::Test {
protected:
    void preset(const QString& key, const QString& value, const QString& subkey = {}) {
        d.profile.preset(key, value, subkey);
    }
    void checkAndLoad() {
        CheckSettingsVersion(d.ctx);
        LoadSettings(d.ctx);
    }
    TestDriver d;
};

TEST_F(SettingsStore, NewStoreGetsEveryDefaultAndLoadsThem) {
    checkAndLoad();
    EXPECT_EQ(d.runtime.messages(), QStringList{"VARNO DRAVO Init Initing ASCOM profile"});
    QStringList expected;
    for (const SettingKey* k : settingKeys())
        expected << (k->section == Section::Capabilities ? "Capabilities/" : "") + k->name() + "=" +
                        k->firstTimeDefault;
    EXPECT_EQ(d.profile.writes(), expected);
    EXPECT_TRUE(expected.contains("Capabilities/CanTempComp=False"));
    EXPECT_EQ(d.s.g_lPosition, 20000);
    EXPECT_EQ(d.s.g_lMaxStep, 36000);
    EXPECT_EQ(d.s.g_lStepTime, 50);
    EXPECT_EQ(d.s.g_lFastModeDelay, 10);
    EXPECT_TRUE(d.s.g_bCentigrade);
    EXPECT_TRUE(d.s.g_bCoilsOff);
    EXPECT_TRUE(d.s.g_bFastMode);
    EXPECT_FALSE(d.s.g_bCoilsOffLast);
}

TEST_F(SettingsStore, EarlierVersionsAreCarriedForwardWithTheirValues) {
    for (const char* version : {"5.0.11", "5.0.12"}) {
        d.profile.clearWrites();
        preset("RegVer", version);
        preset("MaxStep", "1234");
        checkAndLoad();
        EXPECT_TRUE(d.runtime.messages().isEmpty()) << version;
        EXPECT_EQ(d.profile.readValue(kDriverId, "RegVer"), "6.0.0");
        EXPECT_EQ(d.s.g_lMaxStep, 1234);
    }
    preset("RegVer", "5.0.11");
    d.profile.clearWrites();
    CheckSettingsVersion(d.ctx);
    EXPECT_EQ(d.profile.writes(), (QStringList{"RegVer=5.0.12", "RegVer=6.0.0"}));
}

TEST_F(SettingsStore, AnyOtherVersionGetsEveryDefault) {
    preset("RegVer", "5.0.9");
    preset("MaxStep", "1234");
    checkAndLoad();
    EXPECT_EQ(d.s.g_lMaxStep, 36000);
}

TEST_F(SettingsStore, StepTimeNeverBelowFastestRate) {
    preset("RegVer", "6.0.0");
    preset("StepTime", "5");
    preset("FastModeDelay", "10");
    checkAndLoad();
    EXPECT_EQ(d.s.g_lStepTime, 10);
    EXPECT_EQ(d.s.g_lStepTimeLast, 10);
    EXPECT_EQ(d.s.g_lFastModeDelayLast, 10);
    EXPECT_EQ(d.profile.readValue(kDriverId, "StepTime"), "10");
}

TEST_F(SettingsStore, SensorAndHostCompensationStartOff) {
    preset("RegVer", "6.0.0");
    preset("CanTemp", "True", kCapabilities);
    checkAndLoad();
    EXPECT_FALSE(d.s.g_bCanTemp);
    EXPECT_FALSE(d.s.g_bAllowTempComp);
}

TEST_F(SettingsStore, ValuesThatDoNotConvertFallBackToTheirDefaults) {
    preset("RegVer", "6.0.0");
    preset("MaxStep", "lots");
    preset("Absolute", "");
    preset("StepSize", "1,5");
    preset("TempAvgCnt", "5000", kCapabilities);
    preset("Position", "-1234");
    checkAndLoad();
    EXPECT_EQ(d.s.g_lMaxStep, 36000);
    EXPECT_FALSE(d.s.g_bAbsolute);
    EXPECT_EQ(d.s.g_dStepSize, 10);
    EXPECT_EQ(d.s.g_lTempAvgCnt, 1);
    EXPECT_EQ(d.s.g_lPosition, -1234);
    EXPECT_EQ(d.s.g_lStepTime, 50);  // missing from the store
}

QStringList warned;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) warned << text;
}

TEST_F(SettingsStore, ValuesThatMakeNoSenseFallBackWithAWarning) {
    preset("RegVer", "6.0.0");
    preset("MaxStep", "0");
    preset("MaxInc", "-3");
    preset("StepTime", "0");
    warned.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    checkAndLoad();
    qInstallMessageHandler(previous);
    EXPECT_EQ(d.s.g_lMaxStep, 36000);
    EXPECT_EQ(d.s.g_lMaxInc, 999);
    EXPECT_EQ(d.s.g_lStepTime, 50);
    EXPECT_EQ(warned, (QStringList{"varno-dravo: the setting MaxStep=0 makes no sense; 36000 is used",
                                   "varno-dravo: the setting StepTime=0 makes no sense; 50 is used",
                                   "varno-dravo: the setting MaxInc=-3 makes no sense; 999 is used"}));
}

// What the driver uses instead is stored in its place: the file and the
// driver agree, and the next start has nothing to warn of.
TEST_F(SettingsStore, ARefusedValueIsStoredAsTheDefaultUsedOnce) {
    preset("RegVer", "6.0.0");
    preset("MaxStep", "-5");
    preset("Centigrade", "maybe");
    preset("TempAvgCnt", "5000", kCapabilities);
    warned.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    checkAndLoad();
    const QStringList first = std::exchange(warned, {});
    checkAndLoad();
    qInstallMessageHandler(previous);
    EXPECT_EQ(first, (QStringList{"varno-dravo: the setting Centigrade=maybe makes no sense; True is used",
                                  "varno-dravo: the setting MaxStep=-5 makes no sense; 36000 is used",
                                  "varno-dravo: the setting TempAvgCnt=5000 makes no sense; 1 is used"}));
    EXPECT_TRUE(warned.isEmpty()) << qPrintable(warned.join('\n'));
    EXPECT_EQ(d.profile.readValue(kDriverId, "MaxStep"), "36000");
    EXPECT_EQ(d.profile.readValue(kDriverId, "Centigrade"), "True");
    EXPECT_EQ(d.profile.readValue(kDriverId, "TempAvgCnt", kCapabilities), "1");
}

// One rule for every text that reaches the settings file, whichever way it
// came: no control character, at most 256 characters.
TEST_F(SettingsStore, ATextWithAControlCharacterOrTooLongIsRefusedWithItsReason) {
    const QString telescope = QString::fromUtf8("\xf0\x9f\x94\xad");  // one character, two UTF-16 units
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"Jupiter, L filter", ""},
        {QString::fromUtf8("M\xc3\xa4rz ") + telescope, ""},
        {QString(255, u'x') + telescope, ""},
        {QString(257, u'x'), "it has 257 characters, more than 256"},
        {QString(60'000, u'x'), "it has 60000 characters, more than 256"},
        {QString("Moon") + QChar(u'\0'), "it holds a control character (U+0000 at character 5)"},
        {"two\nlines", "it holds a control character (U+000A at character 4)"},
        {"a\ttab", "it holds a control character (U+0009 at character 2)"},
        {telescope + "\x7f", "it holds a control character (U+007F at character 2)"},
        {QString("next line") + QChar(0x85), "it holds a control character (U+0085 at character 10)"},
    };
    const auto& key = setting::DescriptionPosition[2];
    for (const auto& [text, why] : cases) {
        EXPECT_EQ(settings::textRefusal(text), why) << qPrintable(text.left(20));
        d.profile.preset(key.name(), "stored");
        try {
            settings::write(d.ctx, key, text);
            EXPECT_TRUE(why.isEmpty()) << qPrintable(text.left(20)) << ": taken";
            EXPECT_EQ(settings::read(d.ctx, key), text);
        } catch (const DriverError& e) {
            EXPECT_EQ(e.number, error_number::kOutOfRange);
            EXPECT_EQ(e.description, "The text for DescriptionPosition2 is not stored: " + why);
            EXPECT_EQ(settings::read(d.ctx, key), "stored");
        }
    }
}

// A text stored before the rule (or edited into the file) is shown and
// taken back as it stands.
TEST_F(SettingsStore, TheTextAlreadyStoredIsTakenBack) {
    const QString longStored(1000, u'x');
    d.profile.preset("DescriptionPosition0", longStored);
    EXPECT_NO_THROW(settings::write(d.ctx, setting::DescriptionPosition[0], longStored));
    EXPECT_THROW(settings::write(d.ctx, setting::DescriptionPosition[0], longStored + "y"), DriverError);
}

// The reset keeps what a store held of its own before it writes the
// defaults, and says where; a new store holds nothing to keep.
TEST_F(SettingsStore, AStoreResetToTheDefaultsIsKeptFirstWithOneWarning) {
    struct Case {
        const char* what;
        QString regVer;
        QString warning;  // empty: nothing kept, nothing said
    };
    const QString reset =
        ", so every setting is reset to its first-time default; the file as it was is kept as "
        "copy 1.before-6.0.0, with Absolute=True, MaxStep=12345. A file written by hand needs "
        "RegVer=6.0.0 to keep its values.";
    const Case cases[] = {
        {"written by hand", "", "varno-dravo: the settings file has no RegVer" + reset},
        {"of another version", "5.0.9", "varno-dravo: the settings file is of version RegVer=5.0.9" + reset},
    };
    for (const Case& c : cases) {
        TestDriver fresh;
        fresh.profile.preset("RegVer", c.regVer);
        fresh.profile.preset("MaxStep", "12345");
        fresh.profile.preset("Absolute", "True");
        warned.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
        CheckSettingsVersion(fresh.ctx);
        qInstallMessageHandler(previous);
        EXPECT_EQ(warned, QStringList{c.warning}) << c.what;
        ASSERT_EQ(fresh.profile.copies().size(), 1u) << c.what;
        EXPECT_EQ(fresh.profile.copies()[0].value("MaxStep"), "12345") << c.what;
        EXPECT_EQ(fresh.profile.readValue(kDriverId, "MaxStep"), "36000") << c.what;
    }
    warned.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    checkAndLoad();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warned.isEmpty()) << "a new store: " << qPrintable(warned.join('\n'));
    EXPECT_TRUE(d.profile.copies().empty());
}

}  // namespace
