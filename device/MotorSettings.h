// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DriverContext;

// Sends the five motor settings (step time, phase order, step off-time,
// maximum step rate, coil switch-off) and copies each into its last-sent
// copy, so that the poll loop does not send it again. A failed send throws
// CommandFailed naming the command.
void sendMotorSettings(DriverContext& ctx);

// Sends the step time at once (the speed slider moved, a client read
// MaxStep), counted as every command is. A failed send is left to the poll
// loop, which finds a dead link and drops it with its message.
void sendStepTime(DriverContext& ctx, int stepTime);
