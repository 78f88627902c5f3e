// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class SetupAccess;

namespace indi {

// What the setup dialog made of a change: applied, or refused with its messages.
struct SetupOutcome {
    bool applied = false;
    QStringList messages;
};

// A few of the setup dialog's values changed, by control name, as the web
// page changes them: the dialog's rules and messages hold, every other
// field keeps what the dialog was filled with, and the port lists are
// left as they are.
SetupOutcome changeSetup(SetupAccess& setup, const QHash<QString, QString>& changes);

}  // namespace indi
