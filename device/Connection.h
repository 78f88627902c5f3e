// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DriverContext;

// Brings the controller on line: opens the port named in the settings,
// identifies the controller, reads what a Dravo2 keeps and shows it,
// probes for a temperature sensor, sends the motor settings and takes the
// controller's position. Every failure leaves the port closed and the
// Connect box clear, with a message saying what failed. An attempt made
// while another runs does nothing; what must follow the running attempt
// waits in ctx.connection.waiting.
void ConnectDevice(DriverContext& ctx);
