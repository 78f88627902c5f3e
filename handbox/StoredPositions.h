// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class DriverContext;

namespace ui {
class TextBox;
}

namespace handbox {

class HandBoxForm;

// The stored-position rows of the widened hand box. Save and Goto talk to a
// Dravo2 and fail silently; a description goes to the settings on every
// change, or is refused with its reason; cmdPositions widens and narrows
// the window.
class StoredPositions {
public:
    StoredPositions(DriverContext& ctx, HandBoxForm& form);

    bool AdvancedMode() const { return m_bAdvancedMode; }
    void setAPosition0(const QString& text);
    // Shows the slot as the state holds it.
    void showStoredPosition(int slot);
    void showDescription(int slot, const QString& text);

private:
    void SetAdvancedMode(bool show);
    void save(int slot);
    void gotoSlot(int slot);
    void describe(int slot, ui::TextBox& description);

    DriverContext& ctx_;
    HandBoxForm& form_;
    bool m_bAdvancedMode = false;
};

}  // namespace handbox
