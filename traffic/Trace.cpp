#include "traffic/Trace.h"

#include "core/DriverContext.h"
#include "traffic/TrafficWindow.h"

namespace {

// The open traffic window when this trace is to be written there.
frmShowT* window(DriverContext& ctx, TraceFilter filter) {
    frmShowT* w = ctx.traffic.get();
    if (!w) return nullptr;
    switch (filter) {
    case TraceFilter::Always: return w;
    case TraceFilter::MoveHalt: return w->chkMove.checked() ? w : nullptr;
    case TraceFilter::IsMoving: return w->chkMoving.checked() ? w : nullptr;
    case TraceFilter::TempRelated: return w->chkTemp.checked() ? w : nullptr;
    case TraceFilter::OtherCalls: return w->chkOther.checked() ? w : nullptr;
    }
    return nullptr;
}

}  // namespace

void TrafficStart(DriverContext& ctx, TraceFilter filter, const QString& text) {
    if (frmShowT* w = window(ctx, filter)) w->TrafficStart(text);
}

void TrafficEnd(DriverContext& ctx, TraceFilter filter, const QString& text) {
    if (frmShowT* w = window(ctx, filter)) w->TrafficEnd(text);
}

void TrafficLine(DriverContext& ctx, TraceFilter filter, const QString& text) {
    if (frmShowT* w = window(ctx, filter)) w->TrafficLine(text);
}

void TrafficChar(DriverContext& ctx, TraceFilter filter, const QString& text) {
    if (frmShowT* w = window(ctx, filter)) w->TrafficChar(text);
}
