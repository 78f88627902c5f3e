#pragma once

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
