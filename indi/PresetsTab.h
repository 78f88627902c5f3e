// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DriverState.h"
#include "indi/DevicePart.h"

#include <QString>

#include <array>

struct DriverContext;
class Focuser;

namespace indi {

// A Dravo2's stored positions as INDI presets: their values as the
// controller gave them, a goto and a save per slot, and the descriptions
// the hand box keeps. There while a Dravo2 is linked.
class PresetsTab : public DevicePart {
public:
    PresetsTab(DriverContext& ctx, Focuser& focuser, PartHost& host);

    std::vector<Changeable> changeable() override;
    bool always(const Vector& vector) const override;
    bool present(const Vector& vector) const override;
    void refresh() override;
    void readSettings() override;

private:
    void gotoPreset(const Incoming& request);
    void savePreset(const Incoming& request);
    void describePresets(const Incoming& request);

    DriverContext& ctx_;
    Focuser& focuser_;
    PartHost& host_;
    Vector presets_;
    Vector presetGoto_;
    Vector presetSave_;
    Vector presetDescriptions_;
    // The stored positions' texts the values were read from.
    std::array<QString, Dravo2Values::kSlots> positionsRead_;
};

}  // namespace indi
