// SPDX-License-Identifier: GPL-3.0-or-later
#include "handbox/StoredPositions.h"

#include "core/DriverContext.h"
#include "core/DriverError.h"
#include "core/SettingsStore.h"
#include "device/Dravo2.h"
#include "device/EventGuard.h"
#include "handbox/HandBoxForm.h"
#include "platform/SerialPort.h"

namespace handbox {

StoredPositions::StoredPositions(DriverContext& ctx, HandBoxForm& form) : ctx_(ctx), form_(form) {
    for (int slot = 0; slot < HandBoxForm::kPositionSlots; ++slot) {
        form_.saveButtons()[slot]->onClick = guarded(ctx_, [this, slot] { save(slot); });
        form_.gotoButtons()[slot]->onClick = guarded(ctx_, [this, slot] { gotoSlot(slot); });
        ui::TextBox* description = form_.descriptionBoxes()[slot];
        description->onChange = guarded(ctx_, [this, slot, description] { describe(slot, *description); });
    }
    form_.cmdPositions.onClick = guarded(ctx_, [this] { SetAdvancedMode(!m_bAdvancedMode); });
}

// A refused text (a control character, too long) leaves the box with the
// stored one, and the message says why.
void StoredPositions::describe(int slot, ui::TextBox& description) {
    const auto& key = setting::DescriptionPosition[slot];
    try {
        settings::write(ctx_, key, description.text());
    } catch (const DriverError&) {
        description.setText(settings::read(ctx_, key));
        throw;
    }
}

void StoredPositions::setAPosition0(const QString& text) {
    form_.Position0.setText(text);
}

void StoredPositions::showStoredPosition(int slot) {
    const QString& stored = ctx_.state.dravo2.storedPositions[slot];
    if (slot == 0) return setAPosition0(stored);
    form_.positionBoxes()[slot]->setText(stored);
}

void StoredPositions::showDescription(int slot, const QString& text) {
    form_.descriptionBoxes()[slot]->setText(text);
}

// Only the width changes; the window keeps its height and place.
void StoredPositions::SetAdvancedMode(bool show) {
    form_.resize(show ? HandBoxForm::kWideWidth : HandBoxForm::kNarrowWidth, form_.place().height);
    form_.cmdPositions.setCaption(show ? "<-Position" : "Position->");
    m_bAdvancedMode = show;
}

// A failed exchange leaves the box as it was, without a message.
void StoredPositions::save(int slot) {
    if (!ctx_.serial.connected()) return;
    try {
        storeCurrentPosition(ctx_, slot);
        showStoredPosition(slot);
    } catch (const SerialError&) {}
}

// The controller moves on its own; the poll loop's position read follows it.
void StoredPositions::gotoSlot(int slot) {
    if (!ctx_.serial.connected()) return;
    try {
        gotoStoredPosition(ctx_, slot);
    } catch (const SerialError&) {}
}

}  // namespace handbox
