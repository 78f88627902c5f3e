// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/HostTempComp.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "core/Text.h"
#include "core/Trace.h"
#include "device/MoveEngine.h"

#include <cmath>

namespace {

void trace(DriverContext& ctx, const QString& line) {
    TrafficLine(ctx, TraceFilter::TempRelated, line);
}

QString n(double value) {
    return text::number(value);
}

// One compensation move: to a position in absolute mode, by steps otherwise.
void move(DriverContext& ctx, qint64 position, qint64 steps) {
    MoveFocuser(ctx, qint32(ctx.state.g_bAbsolute ? position : steps), MoveKind::Compensation);
}

void correct(DriverContext& ctx) {
    DriverState& s = ctx.state;
    const double inc = (s.g_dTemperature - s.g_dLastCompTemp) / s.g_dTempMax * s.g_lTempSteps;
    const qint64 end = text::roundHalfEven(s.g_lPosition + inc);
    const qint64 backlash = s.g_lBacklashComp;
    qint64 backlashMade = 0;
    if (s.g_bSynchronous && s.g_bBacklashDir && inc < 0) {
        trace(ctx, "Temperture Compensation backlash endpoint=" + QString::number(end) +
                       " inc = " + QString::number(backlash) + " Backup up to = " + QString::number(end - backlash));
        if (s.g_bTempCompActive) {
            move(ctx, end - backlash, -backlash);
            backlashMade = -backlash;
        }
    } else if (s.g_bSynchronous && !s.g_bBacklashDir && inc >= 0) {
        trace(ctx, "Temperture Compensation backlash endpoint = " + QString::number(end) +
                       " inc = " + QString::number(backlash) + " Forward to = " + QString::number(end + backlash));
        if (s.g_bTempCompActive) {
            move(ctx, end + backlash, backlash);
            backlashMade = backlash;
        }
    }
    move(ctx, end, text::roundHalfEven(inc) - backlashMade);
    trace(ctx, "Timer Temp Comp final move to " + QString::number(end) +
                   " inc = " + QString::number(text::roundHalfEven(inc)));
    s.g_dLastCompTemp = s.g_dTemperature;
}

}  // namespace

void HostTempComp(DriverContext& ctx) {
    DriverState& s = ctx.state;
    const double last = s.g_dLastCompTemp;
    const double now = s.g_dTemperature;
    trace(ctx, "Temperture API do_tempcomp: " + QString(" lastcomp= ") + text::fixed(last, 1, 1) +
                   " avg= " + text::fixed(now, 1, 1));
    // A Delta T of 0 or below switches compensation off.
    if (s.g_bAllowTempComp && s.g_dTempMax > 0) {
        trace(ctx, "Temperture should comp, Index = " + QString::number(s.g_lTempIndex) + " lastcomptemp= " + n(last) +
                       " currentavg= " + n(now) + " Max temp for change= " + n(s.g_dTempMax));
        if (std::abs(last - now) > s.g_dTempMax) {
            trace(ctx, "Timer Temp >DeltaT " + QString::number(s.g_lTempIndex) + " lastcomp= " + n(last) +
                           " avg= " + n(now) + " Max Delta = " + n(s.g_dTempMax));
            if (now != kNoReading) correct(ctx);
        }
    }
    ctx.view().showTemperature(s.g_dTemperature);
}
