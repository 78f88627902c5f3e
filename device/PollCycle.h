// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DriverContext;

// The driver's heartbeat, run by every tick of the hand box's 10 ms timer:
// carries out a queued client move and held hand-box buttons, resends
// changed motor settings, reads temperature and position about once a
// second, runs host temperature compensation and shows position and
// temperature.
void PollTimerTick(DriverContext& ctx);

// The poll loop's own host compensation step, run on every tick while a
// sensor is known.
void CompensationStep(DriverContext& ctx);
