// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class DriverContext;
class frmSetup;

namespace ui {
class CheckBox;
class TextBox;
}

namespace handbox {

class HandBoxForm;

// The panel that configures a Dravo2's own temperature compensation: the
// four values and the mode, yellow while edited and white once saved, the
// mode boxes of which exactly one is meant to be checked, Prime for manual
// and SaveT. The controller's compensation and the host's exclude each
// other: a mode box refuses while host compensation is allowed.
class CompensationPanel {
public:
    CompensationPanel(DriverContext& ctx, HandBoxForm& form, frmSetup& setup);

    // The values the state holds, as a connection read them: the mode's box
    // checked, everything marked as saved.
    void showValues();
    void showAveraging();
    void showLastCompTemperature();

private:
    void wireHandlers();
    void valueEdited(ui::TextBox& box);
    void offClicked();
    void manualClicked();
    void autoClicked();
    // A mode box clicked while host compensation is allowed ends unchecked.
    bool refusedWhileHostCompensates(ui::CheckBox& box);
    void setHostCompensationChoosable(bool choosable);
    void checkModeFromStateBox();
    void markSaved();
    void primeForManual();
    void save();
    void sendValues();
    void readBack();

    DriverContext& ctx_;
    HandBoxForm& form_;
    frmSetup& setup_;
    // A mode handler is changing the other mode boxes.
    bool m_bUpdating = false;
    // What Last_Comp_Temp was last given: read once a second while the
    // panel is live, its text is made only when the reading changed.
    bool lastCompShown_ = false;
    std::optional<double> shownLastComp_;
    QString shownLastCompText_;
};

}  // namespace handbox
