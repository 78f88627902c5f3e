#include "core/SettingsKeys.h"

#include <cstring>
#include <stdexcept>

namespace {

using F = Format;
constexpr bool kRoot = false;
constexpr bool kCaps = true;

constexpr SettingKey kKeys[] = {
    {"RegVer", kRoot, F::Text, "6.0.0"},
    {"Absolute", kRoot, F::Boolean, "False"},
    {"Synchronous", kRoot, F::Boolean, "False"},
    {"Centigrade", kRoot, F::Boolean, "True"},
    {"Reverse", kRoot, F::Boolean, "False"},
    {"HalfStep", kRoot, F::Boolean, "False"},
    {"FullTorque", kRoot, F::Boolean, "False"},
    {"CoilsOff", kRoot, F::Boolean, "True"},
    {"MaxStep", kRoot, F::Whole, "36000"},
    {"ManMaxStep", kRoot, F::Whole, "5"},
    {"StepTime", kRoot, F::Whole, "50"},
    {"StepTimeOff", kRoot, F::Whole, "10"},
    {"FastModeDelay", kRoot, F::Whole, "10"},
    {"FastMode", kRoot, F::Boolean, "True"},
    {"phaseSelect", kRoot, F::Whole, "0"},
    {"Position", kRoot, F::Whole, "20000"},
    {"StepSize", kRoot, F::Real, "10"},
    {"Temp", kRoot, F::Real, "1"},
    {"MaxInc", kRoot, F::Whole, "999"},
    {"AlwaysOnTop", kRoot, F::Boolean, "True"},
    {"Left", kRoot, F::Whole, "100"},
    {"Top", kRoot, F::Whole, "100"},
    {"AdvancedSetup", kRoot, F::Boolean, "False"},
    {"CanTempComp", kCaps, F::Boolean, "False"},
    {"CanTemp", kCaps, F::Boolean, "False"},
    {"CanStepSize", kCaps, F::Boolean, "True"},
    {"CanHalt", kCaps, F::Boolean, "False"},
    {"TempMax", kCaps, F::Real, "5"},
    {"TempAvgCnt", kCaps, F::Whole, "1"},
    {"BacklashComp", kCaps, F::Whole, "5"},
    {"BacklashDir", kCaps, F::Boolean, "True"},
    {"TempSteps", kCaps, F::Whole, "10"},
    {"COM PortF", kRoot, F::Whole, "2"},
    {"DescriptionPosition0", kRoot, F::Text, "No description"},
    {"DescriptionPosition1", kRoot, F::Text, "No description"},
    {"DescriptionPosition2", kRoot, F::Text, "No description"},
    {"DescriptionPosition3", kRoot, F::Text, "No description"},
    {"DescriptionPosition4", kRoot, F::Text, "No description"},
};

}  // namespace

std::span<const SettingKey> settingKeys() {
    return kKeys;
}

const SettingKey& settingKey(const char* name) {
    for (const SettingKey& k : kKeys)
        if (std::strcmp(k.key, name) == 0) return k;
    throw std::logic_error(std::string("unknown setting key ") + name);
}
