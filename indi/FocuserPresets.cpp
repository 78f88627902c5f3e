#include "indi/FocuserDevice.h"

#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "indi/FocuserProperties.h"

#include <QScopeGuard>

// A Dravo2's five stored positions as INDI presets: their values as the
// controller gave them, a goto and a save per slot, and the descriptions
// the hand box keeps.
namespace indi {

namespace {

using namespace property;

// The slot a switch element stands for; -1 when none does.
int slotOf(const QString& element, QString (*elementOfSlot)(int)) {
    for (int slot = 0; slot < Dravo2Values::kSlots; ++slot)
        if (element == elementOfSlot(slot)) return slot;
    return -1;
}

}  // namespace

void FocuserDevice::refreshPresets() {
    const DriverState& s = ctx_.state;
    for (int slot = 0; slot < Dravo2Values::kSlots; ++slot) {
        Element& stored = presets_.elements[size_t(slot)];
        stored.value = s.dravo2.storedPositions[size_t(slot)].toDouble();
        stored.max = std::max({0.0, double(s.g_lMaxStep), stored.value});
    }
}

void FocuserDevice::readDescriptions() {
    for (int slot = 0; slot < Dravo2Values::kSlots; ++slot)
        presetDescriptions_.elements[size_t(slot)].text =
            settings::read(ctx_, setting::DescriptionPosition[size_t(slot)]);
}

// The controller moves on its own; the position follows as the poll loop reads it.
void FocuserDevice::gotoPreset(const Incoming& request) {
    const int slot = slotOf(request.chosen(), presetGotoElement);
    if (slot >= 0) carryOut(presetGoto_, [&] { focuser_.gotoStored(slot); });
}

void FocuserDevice::savePreset(const Incoming& request) {
    const int slot = slotOf(request.chosen(), presetSaveElement);
    if (slot >= 0) carryOut(presetSave_, [&] { focuser_.storeCurrent(slot); });
}

// A refused text (a control character, too long) is Alert with its reason;
// the descriptions before it in the request are kept, and all are shown
// as stored.
void FocuserDevice::describePresets(const Incoming& request) {
    carryOut(presetDescriptions_, [&] {
        const auto showStored = qScopeGuard([this] { readDescriptions(); });
        for (const auto& [name, text] : request.members) {
            const int slot = slotOf(name, presetDescriptionElement);
            if (slot >= 0) focuser_.describeStored(slot, text.trimmed());
        }
    });
}

}  // namespace indi
