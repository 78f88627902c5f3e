// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PersonStop.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "core/Trace.h"
#include "device/ClientMoves.h"
#include "device/Gate.h"
#include "device/MoveEngine.h"

namespace {

// Device work under way (a poll tick, a client's or a held button's move)
// stops on what the halt asked of it; only a controller left to itself is
// asked whether it moves.
void stopEverything(DriverContext& ctx) {
    TrafficStart(ctx, TraceFilter::MoveHalt, "Stop");
    ctx.moves().halt(ClientMoves::person());
    ctx.view().clientHalted();
    if (!ctx.pollCycle.tickRunning && !MoveUnderWay(ctx)) BringMotorToRest(ctx);
    TrafficEnd(ctx, TraceFilter::MoveHalt, " (done)");
}

}  // namespace

void PersonStop(DriverContext& ctx) {
    ctx.gate.admit(Gate::Access::Halt, [&ctx] { stopEverything(ctx); });
}
