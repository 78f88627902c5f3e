// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DriverState.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <string_view>

// The driver's identity in the settings store.
inline const QString kDriverId = QStringLiteral("VARNO_DRAVO.Focuser");
inline const QString kDriverDescription = QStringLiteral("VARNO DRAVO STEPPER Focuser Controller");
inline const QString kCapabilities = QStringLiteral("Capabilities");
inline const QString kLinks = QStringLiteral("Links");
inline const QString kStart = QStringLiteral("Start");
inline const QString kAlpaca = QStringLiteral("Alpaca");
inline const QString kLog = QStringLiteral("Log");
inline const QString kLink = QStringLiteral("Link");
inline const QString kMoves = QStringLiteral("Moves");
inline const QString kSettingsVersion = QStringLiteral("6.0.0");

enum class Format { Text, Boolean, Whole, Real };
// Where a key is kept: the driver's root, or a subkey.
enum class Section { Root, Capabilities, Links, Start, Alpaca, Log, Link, Moves };

// One key of the settings store with its first-time default.
struct SettingKey {
    const char* key;
    Section section;
    Format format;
    const char* firstTimeDefault;

    QString name() const { return QString::fromLatin1(key); }
    QString subkey() const {
        switch (section) {
        case Section::Root: return {};
        case Section::Capabilities: return kCapabilities;
        case Section::Links: return kLinks;
        case Section::Start: return kStart;
        case Section::Alpaca: return kAlpaca;
        case Section::Log: return kLog;
        case Section::Link: return kLink;
        case Section::Moves: return kMoves;
        }
        return {};
    }
};

// A key held as T must be stored in a format that T reads back from.
template <typename T>
constexpr bool formatFits(Format format) {
    if constexpr (std::is_same_v<T, bool>) return format == Format::Boolean;
    if constexpr (std::is_same_v<T, qint32>) return format == Format::Whole;
    if constexpr (std::is_same_v<T, double>) return format == Format::Real;
    return true;
}

// A key whose value the driver holds as T: reads give a T, writes take one
// and format it as the key's format says. A key whose format does not fit
// its type does not compile.
template <typename T>
struct TypedKey : SettingKey {
    consteval TypedKey(const char* key, Section section, Format format, const char* firstTimeDefault)
        : SettingKey{key, section, format, firstTimeDefault} {
        if (!formatFits<T>(format)) throw "the format of a setting does not fit its type";
    }
};

namespace setting {

constexpr Section kRoot = Section::Root;
constexpr Section kCaps = Section::Capabilities;
using F = Format;

inline constexpr TypedKey<QString> RegVer{"RegVer", kRoot, F::Text, "6.0.0"};
inline constexpr TypedKey<bool> Absolute{"Absolute", kRoot, F::Boolean, "False"};
inline constexpr TypedKey<bool> Synchronous{"Synchronous", kRoot, F::Boolean, "False"};
inline constexpr TypedKey<bool> Centigrade{"Centigrade", kRoot, F::Boolean, "True"};
inline constexpr TypedKey<bool> Reverse{"Reverse", kRoot, F::Boolean, "False"};
inline constexpr TypedKey<bool> HalfStep{"HalfStep", kRoot, F::Boolean, "False"};
inline constexpr TypedKey<bool> FullTorque{"FullTorque", kRoot, F::Boolean, "False"};
inline constexpr TypedKey<bool> CoilsOff{"CoilsOff", kRoot, F::Boolean, "True"};
inline constexpr TypedKey<qint32> MaxStep{"MaxStep", kRoot, F::Whole, "36000"};
inline constexpr TypedKey<qint32> ManMaxStep{"ManMaxStep", kRoot, F::Whole, "5"};
inline constexpr TypedKey<qint32> StepTime{"StepTime", kRoot, F::Whole, "50"};
inline constexpr TypedKey<qint32> StepTimeOff{"StepTimeOff", kRoot, F::Whole, "10"};
inline constexpr TypedKey<qint32> FastModeDelay{"FastModeDelay", kRoot, F::Whole, "10"};
inline constexpr TypedKey<bool> FastMode{"FastMode", kRoot, F::Boolean, "True"};
inline constexpr TypedKey<qint32> PhaseSelect{"phaseSelect", kRoot, F::Whole, "0"};
inline constexpr TypedKey<qint32> Position{"Position", kRoot, F::Whole, "20000"};
inline constexpr TypedKey<double> StepSize{"StepSize", kRoot, F::Real, "10"};
inline constexpr TypedKey<double> Temp{"Temp", kRoot, F::Real, "1"};
inline constexpr TypedKey<qint32> MaxInc{"MaxInc", kRoot, F::Whole, "999"};
inline constexpr TypedKey<bool> AlwaysOnTop{"AlwaysOnTop", kRoot, F::Boolean, "True"};
inline constexpr TypedKey<qint32> Left{"Left", kRoot, F::Whole, "100"};
inline constexpr TypedKey<qint32> Top{"Top", kRoot, F::Whole, "100"};
inline constexpr TypedKey<bool> AdvancedSetup{"AdvancedSetup", kRoot, F::Boolean, "False"};
inline constexpr TypedKey<bool> CanTempComp{"CanTempComp", kCaps, F::Boolean, "False"};
inline constexpr TypedKey<bool> CanTemp{"CanTemp", kCaps, F::Boolean, "False"};
inline constexpr TypedKey<bool> CanStepSize{"CanStepSize", kCaps, F::Boolean, "True"};
inline constexpr TypedKey<bool> CanHalt{"CanHalt", kCaps, F::Boolean, "False"};
inline constexpr TypedKey<double> TempMax{"TempMax", kCaps, F::Real, "5"};
inline constexpr TypedKey<qint32> TempAvgCnt{"TempAvgCnt", kCaps, F::Whole, "1"};
inline constexpr TypedKey<qint32> BacklashComp{"BacklashComp", kCaps, F::Whole, "5"};
inline constexpr TypedKey<bool> BacklashDir{"BacklashDir", kCaps, F::Boolean, "True"};
inline constexpr TypedKey<qint32> TempSteps{"TempSteps", kCaps, F::Whole, "10"};
// Kept as the text the setup dialog stored: failure messages show it as it stands.
inline constexpr TypedKey<QString> ComPort{"COM PortF", kRoot, F::Whole, "2"};
using DescriptionKey = TypedKey<QString>;
inline constexpr std::array<DescriptionKey, Dravo2Values::kSlots> DescriptionPosition{
    DescriptionKey{"DescriptionPosition0", kRoot, F::Text, "No description"},
    DescriptionKey{"DescriptionPosition1", kRoot, F::Text, "No description"},
    DescriptionKey{"DescriptionPosition2", kRoot, F::Text, "No description"},
    DescriptionKey{"DescriptionPosition3", kRoot, F::Text, "No description"},
    DescriptionKey{"DescriptionPosition4", kRoot, F::Text, "No description"},
};

// Every key, in the order the first-time defaults are written. Each key
// above is here once; the check below finds a name given twice.
inline constexpr std::array<const SettingKey*, 38> kAll{&RegVer,
                                                        &Absolute,
                                                        &Synchronous,
                                                        &Centigrade,
                                                        &Reverse,
                                                        &HalfStep,
                                                        &FullTorque,
                                                        &CoilsOff,
                                                        &MaxStep,
                                                        &ManMaxStep,
                                                        &StepTime,
                                                        &StepTimeOff,
                                                        &FastModeDelay,
                                                        &FastMode,
                                                        &PhaseSelect,
                                                        &Position,
                                                        &StepSize,
                                                        &Temp,
                                                        &MaxInc,
                                                        &AlwaysOnTop,
                                                        &Left,
                                                        &Top,
                                                        &AdvancedSetup,
                                                        &CanTempComp,
                                                        &CanTemp,
                                                        &CanStepSize,
                                                        &CanHalt,
                                                        &TempMax,
                                                        &TempAvgCnt,
                                                        &BacklashComp,
                                                        &BacklashDir,
                                                        &TempSteps,
                                                        &ComPort,
                                                        &DescriptionPosition[0],
                                                        &DescriptionPosition[1],
                                                        &DescriptionPosition[2],
                                                        &DescriptionPosition[3],
                                                        &DescriptionPosition[4]};

constexpr bool namesAreUnique() {
    for (std::size_t i = 0; i < kAll.size(); ++i)
        for (std::size_t j = i + 1; j < kAll.size(); ++j)
            if (std::string_view(kAll[i]->key) == kAll[j]->key) return false;
    return true;
}
static_assert(namesAreUnique(), "two settings share a name");

// The web pages behind the logos. Not first-time defaults: a missing or
// empty address reads as the default here, so stores of every version
// have them.
inline constexpr TypedKey<QString> MakerPage{"MakerPage", Section::Links, F::Text, ""};
inline constexpr TypedKey<QString> ControllerMakerPage{"ControllerMakerPage", Section::Links, F::Text, ""};
inline constexpr TypedKey<QString> AscomPage{"AscomPage", Section::Links, F::Text, "https://ascom-standards.org/"};

// The start-up's trail of boxes is left out. Not a first-time default
// either: the boxes stay the default for every store until a person sets it.
inline constexpr TypedKey<bool> QuietStart{"QuietStart", Section::Start, F::Boolean, "False"};

// The ports served, where no option gives them (the menu entry, the units
// and INDI mode pass none): the Alpaca server's, and the hand box page's
// WebSocket (0: the system picks one). Not first-time defaults either.
inline constexpr TypedKey<qint32> AlpacaPort{"Port", Section::Alpaca, F::Whole, "11111"};
inline constexpr TypedKey<qint32> PagePort{"PagePort", Section::Alpaca, F::Whole, "0"};

// Every exchange with the controller and every client call go in the log
// too, as --verbose asks. Not a first-time default either.
inline constexpr TypedKey<bool> VerboseLog{"Verbose", Section::Log, F::Boolean, "False"};

// Backlash of client moves (INDI's FOCUS_BACKLASH_*), off unless a person
// turns it on; the controller's own compensation keeps BacklashComp. Not
// first-time defaults either.
inline constexpr TypedKey<bool> ClientBacklash{"Backlash", Section::Moves, F::Boolean, "False"};
inline constexpr TypedKey<qint32> ClientBacklashSteps{"BacklashSteps", Section::Moves, F::Whole, "0"};
inline constexpr qint32 kMaxClientBacklash = 10000;  // steps, either side

// Headless and in INDI mode, a link lost to failures is made again once the
// controller answers (device/Relink). Not a first-time default either.
inline constexpr TypedKey<bool> RelinkLost{"RelinkLost", Section::Link, F::Boolean, "True"};

}  // namespace setting

// Every key, in the order the first-time defaults are written.
inline constexpr const std::array<const SettingKey*, 38>& settingKeys() {
    return setting::kAll;
}
