// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Trace lines of client calls and move-engine steps. They go to the traffic
// window while it is open (each only while its filter box is checked, unless
// the filter is Always) and to the log (core/DriverLog), which hands them on
// as whole lines, to the logging category "varno.traffic" among others.

#include <QLoggingCategory>
#include <QString>

class DriverContext;

Q_DECLARE_LOGGING_CATEGORY(lcTraffic)

enum class TraceFilter { Always, MoveHalt, IsMoving, TempRelated, OtherCalls };

// How a trace piece meets the lines around it.
enum class TracePiece {
    Start,  // begins a line
    End,    // ends the line
    Line,   // a whole line
    Char,   // goes on the line, after a blank
};

// Where traces are written: the traffic window while it is open.
class TraceSink {
public:
    virtual ~TraceSink() = default;
    virtual void trace(TraceFilter filter, TracePiece piece, const QString& text) = 0;
};

void TrafficStart(DriverContext& ctx, TraceFilter filter, const QString& text);
void TrafficEnd(DriverContext& ctx, TraceFilter filter, const QString& text);
void TrafficLine(DriverContext& ctx, TraceFilter filter, const QString& text);
void TrafficChar(DriverContext& ctx, TraceFilter filter, const QString& text);
