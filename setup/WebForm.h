// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SetupAccess.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace setup {

class SetupForm;

// The dialog's input controls as web form fields, in the dialog's order,
// with the messages each got.
std::vector<SetupField> describeForm(const SetupForm& form, const QHash<QString, QStringList>& messages = {});
// Puts posted fields into the dialog's enabled controls, running their
// handlers as a person's input would; the port lists go last, because the
// other boxes' handlers put the stored port back.
void applyPosted(SetupForm& form, const QHash<QString, QString>& posted);

}  // namespace setup
