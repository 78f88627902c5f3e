#include "core/SettingsStore.h"

#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/Text.h"

namespace {

const QString kVersion5011 = QStringLiteral("5.0.11");
const QString kVersion5012 = QStringLiteral("5.0.12");

QString read(DriverContext& ctx, const SettingKey& key) {
    return ctx.readSetting(key.name(), key.subkey());
}

void writeFirstTimeDefaults(DriverContext& ctx) {
    for (const SettingKey& key : settingKeys())
        ctx.writeSetting(key.name(), QString::fromLatin1(key.firstTimeDefault), key.subkey());
}

template <typename T, typename Convert>
T readTyped(DriverContext& ctx, const char* name, Convert convert) {
    const SettingKey& key = settingKey(name);
    if (auto value = convert(read(ctx, key))) return *value;
    return *convert(QString::fromLatin1(key.firstTimeDefault));
}

}  // namespace

bool readBoolSetting(DriverContext& ctx, const char* key) {
    return readTyped<bool>(ctx, key, text::toBool);
}

qint32 readWholeSetting(DriverContext& ctx, const char* key) {
    return readTyped<qint32>(ctx, key, text::toWhole);
}

double readRealSetting(DriverContext& ctx, const char* key) {
    return readTyped<double>(ctx, key, text::toReal);
}

void CheckSettingsVersion(DriverContext& ctx) {
    const SettingKey& regVer = settingKey("RegVer");
    if (read(ctx, regVer) == kVersion5011) ctx.writeSetting(regVer.name(), kVersion5012);
    if (read(ctx, regVer) == kVersion5012) ctx.writeSetting(regVer.name(), kSettingsVersion);
    if (read(ctx, regVer) == kSettingsVersion) return;
    ctx.message("VARNO DRAVO Init Initing ASCOM profile");
    writeFirstTimeDefaults(ctx);
}

void LoadSettings(DriverContext& ctx) {
    DriverState& s = ctx.state;
    s.g_bAbsolute = readBoolSetting(ctx, "Absolute");
    s.g_bSynchronous = readBoolSetting(ctx, "Synchronous");
    s.g_bCentigrade = readBoolSetting(ctx, "Centigrade");
    s.g_bReverse = readBoolSetting(ctx, "Reverse");
    s.g_bHalfStep = readBoolSetting(ctx, "HalfStep");
    s.g_bFullTorque = readBoolSetting(ctx, "FullTorque");
    s.g_bCoilsOff = readBoolSetting(ctx, "CoilsOff");

    s.g_lMaxStep = readWholeSetting(ctx, "MaxStep");
    s.g_lManMaxStep = readWholeSetting(ctx, "ManMaxStep");

    s.g_lStepTime = s.g_lStepTimeLast = readWholeSetting(ctx, "StepTime");
    s.g_lPhaseSelect = s.g_lPhaseSelectLast = readWholeSetting(ctx, "phaseSelect");
    s.g_lStepTimeOff = s.g_lStepTimeOffLast = readWholeSetting(ctx, "StepTimeOff");
    s.g_lFastModeDelay = readWholeSetting(ctx, "FastModeDelay");

    // The step time is never shorter than the controller's fastest rate.
    if (s.g_lStepTime < s.g_lFastModeDelay) {
        s.g_lStepTime = s.g_lStepTimeLast = s.g_lFastModeDelay;
        ctx.writeSetting("StepTime", QString::number(s.g_lStepTime));
    }
    s.g_lFastModeDelayLast = s.g_lFastModeDelay;

    s.g_bFastMode = readBoolSetting(ctx, "FastMode");
    s.g_lPosition = readWholeSetting(ctx, "Position");
    s.g_dStepSize = readRealSetting(ctx, "StepSize");
    s.g_dTemp = readRealSetting(ctx, "Temp");
    s.g_lMaxInc = readWholeSetting(ctx, "MaxInc");
    s.g_bAlwaysOnTop = readBoolSetting(ctx, "AlwaysOnTop");
    s.g_bAdvancedSetup = readBoolSetting(ctx, "AdvancedSetup");

    // Host compensation is never switched on by a stored value.
    s.g_bAllowTempComp = false;

    // Only a connection that finds a sensor says there is one.
    s.g_bCanTemp = false;
    s.g_bCanStepSize = readBoolSetting(ctx, "CanStepSize");
    s.g_bCanHalt = readBoolSetting(ctx, "CanHalt");
    s.g_bBacklashDir = readBoolSetting(ctx, "BacklashDir");
    s.g_dTempMax = readRealSetting(ctx, "TempMax");
    s.g_lTempAvgCnt = readWholeSetting(ctx, "TempAvgCnt");
    // The averaging table has 300 slots; a hand-edited count beyond them
    // would run off its end.
    if (s.g_lTempAvgCnt < 1 || s.g_lTempAvgCnt > kMaxTempAvgCnt)
        s.g_lTempAvgCnt = *text::toWhole(settingKey("TempAvgCnt").firstTimeDefault);
    s.g_lBacklashComp = readWholeSetting(ctx, "BacklashComp");
    s.g_lTempSteps = readWholeSetting(ctx, "TempSteps");
}
