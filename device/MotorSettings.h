#pragma once

class DriverContext;

// Sends the five motor settings (step time, phase order, step off-time,
// maximum step rate, coil switch-off) and copies each into its last-sent
// copy, so that the poll loop does not send it again. A failed send throws
// CommandFailed naming the command.
void sendMotorSettings(DriverContext& ctx);
