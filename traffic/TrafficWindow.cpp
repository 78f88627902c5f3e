// SPDX-License-Identifier: GPL-3.0-or-later
#include "traffic/TrafficWindow.h"

#include "platform/Runtime.h"

#include <algorithm>

namespace {

constexpr int kMaxTraceChars = 2000;
// The window's held width and its text offset count its frame, which the
// place here (the client area) leaves out: a caption bar of 375 twips and
// borders of 60 on each side.
constexpr int kFrameWidth = 120;
constexpr int kFrameHeight = 495;
constexpr int kWindowWidth = 5415 - kFrameWidth;  // twips; the window keeps its width
constexpr int kMinTextHeight = 400;               // twips of trace always visible
const QString kLineEnd = QStringLiteral("\r\n");

}  // namespace

frmShowT::frmShowT(Runtime& runtime) : runtime_(runtime) {
    cmdClear.onClick = [this] { clearTrace(); };
    cmdDisable.onClick = [this] { toggleDisabled(); };
    // The window may go at any time; the driver then writes no traces.
    onCloseRequest = [this] {
        setVisible(false);
        if (onClosed) runtime_.post(onClosed);
    };
    connect(this, &ui::Form::changed, this, &frmShowT::keepLayout);
    clearTrace();
}

bool frmShowT::passes(TraceFilter filter) const {
    switch (filter) {
    case TraceFilter::Always: return true;
    case TraceFilter::MoveHalt: return chkMove.checked();
    case TraceFilter::IsMoving: return chkMoving.checked();
    case TraceFilter::TempRelated: return chkTemp.checked();
    case TraceFilter::OtherCalls: return chkOther.checked();
    }
    return false;
}

void frmShowT::trace(TraceFilter filter, TracePiece piece, const QString& text) {
    if (!passes(filter)) return;
    switch (piece) {
    case TracePiece::Start: return TrafficStart(text);
    case TracePiece::End: return TrafficEnd(text);
    case TracePiece::Line: return TrafficLine(text);
    case TracePiece::Char: return TrafficChar(text);
    }
}

void frmShowT::TrafficStart(const QString& text) {
    if (disabled_) return;
    append(atLineStart_ ? text : kLineEnd + text, false);
}

void frmShowT::TrafficEnd(const QString& text) {
    if (disabled_) return;
    append(text + kLineEnd, true);
}

void frmShowT::TrafficLine(const QString& text) {
    if (disabled_) return;
    append((atLineStart_ ? QString() : kLineEnd) + text + kLineEnd, true);
}

void frmShowT::TrafficChar(const QString& text) {
    if (disabled_) return;
    append(atLineStart_ ? text : " " + text, false);
}

void frmShowT::append(const QString& piece, bool lineStartAfter) {
    txtTraffic.setText((txtTraffic.text() + piece).right(kMaxTraceChars));
    atLineStart_ = lineStartAfter;
}

void frmShowT::clearTrace() {
    txtTraffic.setText({});
    atLineStart_ = true;
}

void frmShowT::toggleDisabled() {
    disabled_ = !disabled_;
    cmdDisable.setCaption(disabled_ ? "Enable" : "Disable");
}

void frmShowT::setTextOffset(qint16 twips) {
    textOffset_ = twips;
    keepLayout();
}

void frmShowT::keepLayout() {
    const ui::Place p = place();
    const int around = textOffset_ - kFrameHeight;
    const int height = std::max(p.height, around + kMinTextHeight);
    if (p.width != kWindowWidth || p.height != height) return resize(kWindowWidth, height);
    ui::Place box = txtTraffic.place();
    box.height = height - around;
    txtTraffic.setPlace(box);
}
