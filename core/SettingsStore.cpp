// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SettingsStore.h"

#include "core/DriverContext.h"
#include "core/DriverError.h"
#include "core/Text.h"
#include "platform/Profile.h"

#include <QDebug>

#include <limits>

namespace {

const QString kVersion5011 = QStringLiteral("5.0.11");
const QString kVersion5012 = QStringLiteral("5.0.12");

QString readText(DriverContext& ctx, const SettingKey& key) {
    return ctx.readSetting(key.name(), key.subkey());
}

void writeText(DriverContext& ctx, const SettingKey& key, const QString& value) {
    ctx.writeSetting(key.name(), value, key.subkey());
}

void writeFirstTimeDefaults(DriverContext& ctx) {
    for (const SettingKey* key : settingKeys()) writeText(ctx, *key, QString::fromLatin1(key->firstTimeDefault));
}

// A stored value that makes no sense for its key (hand-edited) gives way to
// the key's first-time default, with one warning line naming it. The
// default is stored in its place: the file then says what the driver
// uses, and the warning does not come back at every start.
void replaceRefused(DriverContext& ctx, const SettingKey& key, const QString& stored) {
    const QString fallback = QString::fromLatin1(key.firstTimeDefault);
    qWarning().noquote() << QStringLiteral("varno-dravo: the setting %1=%2 makes no sense; %3 is used")
                                .arg(key.name(), stored, fallback);
    writeText(ctx, key, fallback);
}

// A key missing from an older store reads as its default, and stays missing.
template <typename T, typename Convert>
T readTyped(DriverContext& ctx, const SettingKey& key, Convert convert) {
    const QString stored = readText(ctx, key);
    if (auto value = convert(stored)) return *value;
    if (!stored.trimmed().isEmpty()) replaceRefused(ctx, key, stored);
    return *convert(QString::fromLatin1(key.firstTimeDefault));
}

qint32 within(DriverContext& ctx, const TypedKey<qint32>& key, qint32 lowest,
              qint32 highest = std::numeric_limits<qint32>::max()) {
    const qint32 value = settings::read(ctx, key);
    if (value >= lowest && value <= highest) return value;
    replaceRefused(ctx, key, QString::number(value));
    return *text::toWhole(key.firstTimeDefault);
}

}  // namespace

namespace settings {

bool read(DriverContext& ctx, const TypedKey<bool>& key) {
    return readTyped<bool>(ctx, key, text::toBool);
}

qint32 read(DriverContext& ctx, const TypedKey<qint32>& key) {
    return readTyped<qint32>(ctx, key, text::toWhole);
}

double read(DriverContext& ctx, const TypedKey<double>& key) {
    return readTyped<double>(ctx, key, text::toReal);
}

QString read(DriverContext& ctx, const TypedKey<QString>& key) {
    return readText(ctx, key);
}

void write(DriverContext& ctx, const TypedKey<bool>& key, bool value) {
    writeText(ctx, key, text::boolText(value));
}

void write(DriverContext& ctx, const TypedKey<qint32>& key, qint64 value) {
    writeText(ctx, key, QString::number(value));
}

void write(DriverContext& ctx, const TypedKey<double>& key, double value) {
    writeText(ctx, key, text::number(value));
}

void write(DriverContext& ctx, const TypedKey<QString>& key, const QString& value) {
    if (value == readText(ctx, key)) return;
    if (const QString why = textRefusal(value); !why.isEmpty())
        throw DriverError{error_number::kOutOfRange, "The text for " + key.name() + " is not stored: " + why};
    writeText(ctx, key, value);
}

QString textRefusal(const QString& text) {
    const QList<uint> characters = QStringView(text).toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i)
        if (QChar::category(characters[i]) == QChar::Other_Control)
            return QStringLiteral("it holds a control character (U+%1 at character %2)")
                .arg(QString::number(characters[i], 16).toUpper().rightJustified(4, u'0'))
                .arg(i + 1);
    if (characters.size() > kMaxText)
        return QStringLiteral("it has %1 characters, more than %2").arg(characters.size()).arg(kMaxText);
    return {};
}

}  // namespace settings

bool BringSettingsVersionUp(DriverContext& ctx) {
    using setting::RegVer;
    if (settings::read(ctx, RegVer) == kVersion5011) settings::write(ctx, RegVer, kVersion5012);
    if (settings::read(ctx, RegVer) == kVersion5012) settings::write(ctx, RegVer, kSettingsVersion);
    return settings::read(ctx, RegVer) == kSettingsVersion;
}

namespace {

// What the store holds of the table, "key=value" each; a key that cannot
// be read is left out, as the reset that follows meets it on its own.
QStringList heldValues(DriverContext& ctx) {
    QStringList held;
    for (const SettingKey* key : settingKeys()) {
        if (key == &setting::RegVer) continue;
        try {
            if (const QString stored = readText(ctx, *key); !stored.isEmpty()) held << key->name() + u'=' + stored;
        } catch (const ProfileError&) {}
    }
    return held;
}

}  // namespace

void KeepSettingsBeforeReset(DriverContext& ctx) {
    if (!ctx.profile.holdsValues(kDriverId)) return;
    const QStringList held = heldValues(ctx);
    if (held.isEmpty()) return;
    const QString version = readText(ctx, setting::RegVer);
    const QString why =
        version.isEmpty() ? QStringLiteral("has no RegVer") : QStringLiteral("is of version RegVer=%1").arg(version);
    QString kept;
    try {
        kept = QStringLiteral("the file as it was is kept as %1")
                   .arg(ctx.profile.keepCopyAs(kDriverId, QStringLiteral(".before-") + kSettingsVersion));
    } catch (const ProfileError& e) {
        kept = QString::fromUtf8(e.what());
    }
    qWarning().noquote() << QStringLiteral(
                                "varno-dravo: the settings file %1, so every setting is reset to its first-time "
                                "default; %2, with %3. A file written by hand needs RegVer=%4 to keep its values.")
                                .arg(why, kept, held.join(QStringLiteral(", ")), kSettingsVersion);
}

void CheckSettingsVersion(DriverContext& ctx) {
    if (BringSettingsVersionUp(ctx)) return;
    KeepSettingsBeforeReset(ctx);
    ctx.message("VARNO DRAVO Init Initing ASCOM profile", MessageKind::Trail);
    writeFirstTimeDefaults(ctx);
}

void LoadSettings(DriverContext& ctx) {
    ReloadSettings(ctx);
    // Host compensation is never switched on by a stored value, and only a
    // connection that finds a sensor says there is one.
    ctx.state.g_bAllowTempComp = false;
    ctx.state.g_bCanTemp = false;
}

void ReloadSettings(DriverContext& ctx) {
    using namespace setting;
    using settings::read;
    DriverState& s = ctx.state;
    s.g_bAbsolute = read(ctx, Absolute);
    s.g_bSynchronous = read(ctx, Synchronous);
    s.g_bCentigrade = read(ctx, Centigrade);
    s.g_bReverse = read(ctx, Reverse);
    s.g_bHalfStep = read(ctx, HalfStep);
    s.g_bFullTorque = read(ctx, FullTorque);
    s.g_bCoilsOff = read(ctx, CoilsOff);

    s.g_lMaxStep = within(ctx, MaxStep, 1);
    s.g_lManMaxStep = read(ctx, ManMaxStep);

    s.g_lStepTime = s.g_lStepTimeLast = within(ctx, StepTime, 1);
    s.g_lPhaseSelect = s.g_lPhaseSelectLast = read(ctx, PhaseSelect);
    s.g_lStepTimeOff = s.g_lStepTimeOffLast = read(ctx, StepTimeOff);
    s.g_lFastModeDelay = read(ctx, FastModeDelay);

    // The step time is never shorter than the controller's fastest rate.
    if (s.g_lStepTime < s.g_lFastModeDelay) {
        s.g_lStepTime = s.g_lStepTimeLast = s.g_lFastModeDelay;
        settings::write(ctx, StepTime, s.g_lStepTime);
    }
    s.g_lFastModeDelayLast = s.g_lFastModeDelay;

    s.g_bFastMode = read(ctx, FastMode);
    s.g_lPosition = read(ctx, Position);
    s.g_dStepSize = read(ctx, StepSize);
    s.g_dTemp = read(ctx, Temp);
    s.g_lMaxInc = within(ctx, MaxInc, 1);
    s.g_bAlwaysOnTop = read(ctx, AlwaysOnTop);
    s.g_bAdvancedSetup = read(ctx, AdvancedSetup);
    s.g_bCanStepSize = read(ctx, CanStepSize);
    s.g_bCanHalt = read(ctx, CanHalt);
    s.g_bBacklashDir = read(ctx, BacklashDir);
    s.g_dTempMax = read(ctx, TempMax);
    // The averaging table has 300 slots; a hand-edited count beyond them
    // would run off its end.
    s.g_lTempAvgCnt = within(ctx, TempAvgCnt, 1, kMaxTempAvgCnt);
    s.g_lBacklashComp = read(ctx, BacklashComp);
    s.g_lTempSteps = read(ctx, TempSteps);
    s.clientBacklash = read(ctx, ClientBacklash);
    s.clientBacklashSteps = within(ctx, ClientBacklashSteps, -kMaxClientBacklash, kMaxClientBacklash);
}
