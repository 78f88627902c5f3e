// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a Dravo2 keeps, read and changed over the link. Every read stores the
// controller's reply in the state's Dravo2Values as it came; a reply that
// does not come throws SerialError, and the caller decides what that means.

class DriverContext;

// The controller's own compensation values, in the order they are read at connect.
enum class CompValue { TemperatureStep, Steps, Backlash, Mode, Averaging };

void readStoredPosition(DriverContext& ctx, int slot);
// Stores the current position in the slot, then reads the slot back.
void storeCurrentPosition(DriverContext& ctx, int slot);
// Starts the move to the slot; the controller moves on its own.
void gotoStoredPosition(DriverContext& ctx, int slot);
void readCompValue(DriverContext& ctx, CompValue value);

// Reads the reply to ":RI" (sent before) as the last compensation
// temperature and shows it; a reply that does not come or is not a number
// leaves none. Never throws.
void showLastCompTemperature(DriverContext& ctx);
