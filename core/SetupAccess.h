// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// One control of the setup dialog as a field of the web page.
struct SetupField {
    enum class Kind { Text, Check, Choice, Hidden };
    QString name;  // the control's own name
    QString label;
    Kind kind = Kind::Text;
    // The text; "1" for a ticked box; the chosen entry's index, or "" for none.
    QString value;
    QStringList choices;
    bool enabled = true;
    // What the dialog said of the value last submitted.
    QStringList messages;
};

// The setup dialog as the web page shows it.
struct SetupSheet {
    std::vector<SetupField> fields;
    // After a submission: every value passed and was applied.
    bool applied = false;
    // Why a submission was not taken, when it was not the values.
    QString notice;
};

// The setup dialog as the client objects and the web page reach it:
// declared here, below them, and provided by the program that owns the
// windows.
class SetupAccess {
public:
    virtual ~SetupAccess() = default;
    // Runs the client's setup flow on the desktop and returns when the
    // dialog has closed; false, doing nothing, when there is no desktop.
    virtual bool runClientSetup() = 0;
    // The dialog filled from the driver's state.
    virtual SetupSheet webSetup() = 0;
    // The posted fields go into the dialog and are checked and applied as
    // OK on the desktop does; fields by control name, a ticked box present.
    // With resetPosition, Reset Position is pressed first.
    virtual SetupSheet submitWebSetup(const QHash<QString, QString>& posted, bool resetPosition) = 0;
};
