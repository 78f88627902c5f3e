// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SetupAccess.h"

class DriverContext;
class DriverWindows;

// The two ways the setup dialog is run: from the hand box's Setup button,
// and for a client, which first has the settings store checked and
// reloaded. Both stop the poll timer, fill the dialog from the state, show
// it until the person cancels or every value passes, store each accepted
// value in the state and the settings, send the motor settings when the
// port is open, and bring the hand box back.
void HandBoxSetup(DriverContext& ctx, DriverWindows& windows);
void RunSetupDialog(DriverContext& ctx, DriverWindows& windows);

// The same dialog as the web page shows it, filled from the state.
SetupSheet WebSetup(DriverContext& ctx, DriverWindows& windows);
// The web page's submission: the posted fields go into the dialog, which is
// left with OK and read back as on the desktop; once every value passes,
// the settings are sent as the hand box's flow sends them.
SetupSheet SubmitWebSetup(DriverContext& ctx, DriverWindows& windows, const QHash<QString, QString>& posted,
                          bool resetPosition);
