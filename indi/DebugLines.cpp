/*
 * Joins trace pieces in line_ and sends each line once, when it ends or when the next one starts.
 */
#include "indi/DebugLines.h"

namespace indi {

void DebugLines::trace(TraceFilter, TracePiece piece, const QString& text) {
    switch (piece) {
    case TracePiece::Start:
        flush();
        line_ = text;
        return;
    case TracePiece::End:
        line_ += text;
        return flush();
    case TracePiece::Line:
        flush();
        line_ = text;
        return flush();
    case TracePiece::Char:
        line_ += line_.isEmpty() ? text : u' ' + text;
        return;
    }
}

void DebugLines::flush() {
    if (line_.isEmpty()) return;
    // line_ is already empty when send_ runs, so a trace made inside it starts afresh.
    send_(std::exchange(line_, {}));
}

}  // namespace indi
