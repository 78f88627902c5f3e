// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Trace.h"

#include "core/DriverContext.h"
#include "core/DriverLog.h"

// Off unless asked for: QT_LOGGING_RULES="varno.traffic.debug=true".
Q_LOGGING_CATEGORY(lcTraffic, "varno.traffic", QtInfoMsg)

namespace {

void trace(DriverContext& ctx, TraceFilter filter, TracePiece piece, const QString& text) {
    if (ctx.traceSink) ctx.traceSink->trace(filter, piece, text);
    if (ctx.debugTraceSink) ctx.debugTraceSink->trace(filter, piece, text);
    if (ctx.log) ctx.log->traffic().trace(filter, piece, text);
}

}  // namespace

void TrafficStart(DriverContext& ctx, TraceFilter filter, const QString& text) {
    trace(ctx, filter, TracePiece::Start, text);
}

void TrafficEnd(DriverContext& ctx, TraceFilter filter, const QString& text) {
    trace(ctx, filter, TracePiece::End, text);
}

void TrafficLine(DriverContext& ctx, TraceFilter filter, const QString& text) {
    trace(ctx, filter, TracePiece::Line, text);
}

void TrafficChar(DriverContext& ctx, TraceFilter filter, const QString& text) {
    trace(ctx, filter, TracePiece::Char, text);
}
