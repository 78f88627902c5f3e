// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TraceLines.h"

#include <limits>

void TraceLines::trace(TraceFilter, TracePiece piece, const QString& text) {
    const int depth = depth_ ? depth_() : 0;
    closeDeeperThan(depth);
    switch (piece) {
    case TracePiece::Start: return begin(depth, text);
    case TracePiece::End: {
        const QString line = open_[depth].text + text;
        open_.erase(depth);
        return handOn(depth, line);
    }
    case TracePiece::Line: close(depth); return handOn(depth, text);
    case TracePiece::Char: {
        // A run of characters that only grows (a client polling while
        // nothing else is traced) goes on in lines of a bounded length.
        const auto open = open_.find(depth);
        if (open != open_.end() && !open->second.handedOn && open->second.text.size() < kMaxJoined)
            open->second.text += u' ' + text;
        else
            begin(depth, text);
        return;
    }
    }
}

void TraceLines::begin(int depth, const QString& text) {
    close(depth);
    open_[depth] = {text};
}

void TraceLines::cut() {
    cutAbove(std::numeric_limits<int>::max());
}

void TraceLines::cutAbove(int depth) {
    for (auto& [at, open] : open_) {
        if (at >= depth) return;
        if (open.handedOn) continue;
        send_(open.text);
        open.handedOn = true;
    }
}

// The lines still open around this one began before it.
void TraceLines::handOn(int depth, const QString& line) {
    cutAbove(depth);
    send_(line);
}

void TraceLines::flush() {
    closeDeeperThan(-1);
}

void TraceLines::close(int depth) {
    const auto open = open_.find(depth);
    if (open == open_.end()) return;
    const Open closed = open->second;
    open_.erase(open);
    if (!closed.handedOn) handOn(depth, closed.text);
}

void TraceLines::closeDeeperThan(int depth) {
    while (!open_.empty() && open_.rbegin()->first > depth) close(open_.rbegin()->first);
}
