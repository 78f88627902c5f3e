#pragma once

// Trace lines for the traffic window. Each writes only while the window is
// open and, unless the filter is Always, while its filter box is checked.

#include <QString>

class DriverContext;

enum class TraceFilter { Always, MoveHalt, IsMoving, TempRelated, OtherCalls };

void TrafficStart(DriverContext& ctx, TraceFilter filter, const QString& text);
void TrafficEnd(DriverContext& ctx, TraceFilter filter, const QString& text);
void TrafficLine(DriverContext& ctx, TraceFilter filter, const QString& text);
void TrafficChar(DriverContext& ctx, TraceFilter filter, const QString& text);
