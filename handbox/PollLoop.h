#pragma once

class DriverContext;
class frmHandBoxT;

// One tick of the 10 ms poll timer: carries out a queued client move and
// held hand-box buttons, resends changed motor settings, reads temperature
// and position about once a second, runs host temperature compensation
// and shows position and temperature.
void PollTimerTick(DriverContext& ctx, frmHandBoxT& hb);

// The poll loop's own host compensation step, run on every tick while a
// sensor is known.
void CompensationStep(DriverContext& ctx);
