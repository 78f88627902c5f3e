// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Trace.h"

#include <QString>

#include <functional>
#include <map>

// The driver's traces as whole lines, each handed on once it is complete,
// as the traffic window shows them: a started line ends with its end
// piece, and a new line, or a whole one, ends it too. What INDI clients
// see as [DEBUG] messages, and what the log and the logging category get.
//
// A call that waits for the controller lets other calls run inside it,
// one handler deeper: given the depth, each depth keeps its own open line,
// so a call's line is not ended by the calls that ran within it, and those
// left open by a deeper call that has returned are handed on as they stand.
// Lines go in the order they began: one handed on from inside a call cuts
// the lines open around it first.
class TraceLines : public TraceSink {
public:
    explicit TraceLines(std::function<void(const QString& line)> send, std::function<int()> depth = {})
        : send_(std::move(send)), depth_(std::move(depth)) {}
    void trace(TraceFilter filter, TracePiece piece, const QString& text) override;
    // Hands on the open lines as they stand, for a line of another kind to
    // follow them; the end piece that comes for one later hands it on
    // whole again.
    void cut();
    // Hands on the open lines.
    void flush();

private:
    // Characters joined on one line before it is handed on and another begun.
    static constexpr qsizetype kMaxJoined = 2000;

    struct Open {
        QString text;
        bool handedOn = false;  // cut: kept only for its end piece
    };
    // Opens a line at depth, handing on the one open there.
    void begin(int depth, const QString& text);
    void close(int depth);
    void closeDeeperThan(int depth);
    void cutAbove(int depth);
    void handOn(int depth, const QString& line);

    std::function<void(const QString& line)> send_;
    std::function<int()> depth_;
    std::map<int, Open> open_;
};
