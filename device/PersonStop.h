// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DriverContext;

// A person's Stop, from the page or the desktop: whatever moves stops, as a
// client's Halt stops it. Admitted through the gate as a halt. A client's
// move ends Halted by ClientMoves::person(), a held move button lets go, and
// a move the controller runs on its own (a stored position's Goto, a
// hand-box step or compensation move once sent) is stopped with the
// controller's stop, a one-step move, sent only while it reports moving.
void PersonStop(DriverContext& ctx);
