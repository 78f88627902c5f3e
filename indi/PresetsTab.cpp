// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/PresetsTab.h"

#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "driver/Focuser.h"
#include "indi/FocuserProperties.h"

#include <QScopeGuard>

#include <algorithm>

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

PresetsTab::PresetsTab(DriverContext& ctx, Focuser& focuser, PartHost& host)
    : DevicePart({&presets_, &presetGoto_, &presetSave_, &presetDescriptions_}), ctx_(ctx), focuser_(focuser),
      host_(host), presets_(presets(Dravo2Values::kSlots)), presetGoto_(presetGoto(Dravo2Values::kSlots)),
      presetSave_(presetSave(Dravo2Values::kSlots)), presetDescriptions_(presetDescriptions(Dravo2Values::kSlots)) {}

std::vector<DevicePart::Changeable> PresetsTab::changeable() {
    return {changedBy(presetGoto_, this, &PresetsTab::gotoPreset),
            changedBy(presetSave_, this, &PresetsTab::savePreset),
            changedBy(presetDescriptions_, this, &PresetsTab::describePresets)};
}

bool PresetsTab::always(const Vector& /*vector*/) const {
    return false;
}

bool PresetsTab::present(const Vector& /*vector*/) const {
    return ctx_.state.dravo2.present;
}

void PresetsTab::refresh() {
    const DriverState& s = ctx_.state;
    for (int slot = 0; slot < Dravo2Values::kSlots; ++slot) {
        Element& stored = presets_.elements[size_t(slot)];
        const QString& text = s.dravo2.storedPositions[size_t(slot)];
        // Read as a number only when the controller's text changed: read on
        // every publishing tick, they cost more than the rest of it.
        if (text != positionsRead_[size_t(slot)]) {
            positionsRead_[size_t(slot)] = text;
            stored.value = text.toDouble();
        }
        stored.max = std::max({0.0, double(s.g_lMaxStep), stored.value});
    }
}

void PresetsTab::readSettings() {
    for (int slot = 0; slot < Dravo2Values::kSlots; ++slot)
        presetDescriptions_.elements[size_t(slot)].text =
            settings::read(ctx_, setting::DescriptionPosition[size_t(slot)]);
}

// The controller moves on its own; the position follows as the poll loop reads it.
void PresetsTab::gotoPreset(const Incoming& request) {
    const int slot = slotOf(request.chosen(), presetGotoElement);
    if (slot >= 0) host_.carryOut(presetGoto_, [&] { focuser_.gotoStored(slot); });
}

void PresetsTab::savePreset(const Incoming& request) {
    const int slot = slotOf(request.chosen(), presetSaveElement);
    if (slot >= 0) host_.carryOut(presetSave_, [&] { focuser_.storeCurrent(slot); });
}

// A refused text (a control character, too long) is Alert with its reason;
// the descriptions before it in the request are kept, and all are shown
// as stored.
void PresetsTab::describePresets(const Incoming& request) {
    host_.carryOut(presetDescriptions_, [&] {
        const auto showStored = qScopeGuard([this] { readSettings(); });
        for (const auto& [name, text] : request.members) {
            const int slot = slotOf(name, presetDescriptionElement);
            if (slot >= 0) focuser_.describeStored(slot, text.trimmed());
        }
    });
}

}  // namespace indi
