#pragma once

#include "traffic/TrafficForm.h"

class DriverContext;

// The API traffic window: a running trace of client calls and move-engine
// steps, capped at the last 2000 characters.
class frmShowT : public traffic::TrafficForm {
    Q_OBJECT
public:
    explicit frmShowT(DriverContext& ctx);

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

    DriverContext& ctx_;
    qint16 textOffset_ = 0;
    bool disabled_ = false;
    bool atLineStart_ = true;
};
