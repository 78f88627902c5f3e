// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DriverContext;

// One host temperature-compensation step for a client: when the averaged
// temperature has moved by more than Delta T since the last correction,
// moves the focuser by the proportional number of steps, optionally taking
// up backlash from one fixed side. Returns once the last move is sent.
void HostTempComp(DriverContext& ctx);
