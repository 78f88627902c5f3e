// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Trace.h"
#include "traffic/TrafficForm.h"

#include <functional>

class Runtime;

// The API traffic window: a running trace of client calls and move-engine
// steps, capped at the last 2000 characters.
class frmShowT : public traffic::TrafficForm, public TraceSink {
    Q_OBJECT
public:
    explicit frmShowT(Runtime& runtime);

    // Writes a trace while its filter box is checked (Always: whenever open).
    void trace(TraceFilter filter, TracePiece piece, const QString& text) override;
    // Runs after the person closed the window, from the event loop, so the
    // owner can let it go.
    std::function<void()> onClosed;

    void TrafficStart(const QString& text);
    void TrafficEnd(const QString& text);
    void TrafficLine(const QString& text);
    void TrafficChar(const QString& text);
    // Height in twips of the part of the window above and around the trace.
    void setTextOffset(qint16 twips);
    bool disabled() const { return disabled_; }

private:
    void append(const QString& piece, bool lineStartAfter);
    void clearTrace();
    void toggleDisabled();
    void keepLayout();

    bool passes(TraceFilter filter) const;

    Runtime& runtime_;
    qint16 textOffset_ = 0;
    bool disabled_ = false;
    bool atLineStart_ = true;
};
