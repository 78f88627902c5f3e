// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/FormView.h"
#include "gui/Twips.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height();
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << p.x() << ',' << p.y();
}
inline void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << 'x' << s.height();
}

namespace guitest {

// One control of each kind, at places that do not overlap.
struct SampleForm : ui::Form {
    SampleForm() : Form("frmSample", "Sample", {1500, 1200, 6000, 4500}) {}
    ui::Label lbl{*this, "lblName", {120, 120, 1200, 255}, "Name:", "a label"};
    ui::Button cmd{*this, "cmdGo", {1440, 120, 900, 390}, "Go", "Click to go"};
    ui::CheckBox chk{*this, "chkOn", {120, 600, 1935, 495}, "Switch on", "Turns it on"};
    ui::OptionButton optA{*this, "optA", "type", {120, 1200, 1200, 300}, "A", "first"};
    ui::OptionButton optB{*this, "optB", "type", {1440, 1200, 1200, 300}, "B", "second"};
    ui::OptionButton optFast{*this, "optFast", "speed", {2760, 1200, 1200, 300}, "Fast"};
    ui::TextBox txt{*this, "txtSize", {120, 1680, 930, 285}, "Step size"};
    ui::Slider sld{*this, "sldRate", {120, 2160, 1995, 300}, 1, 250, "Rate"};
    ui::ComboBox cbo{*this, "cboPort", {120, 2640, 1500, 315}, {"COM 1", "COM 2", "COM 3"}, "Port"};
    ui::Picture pic{*this, "picLogo", {2400, 2640, 720, 840}, ":/no/such/image.png", "Logo"};
    ui::Timer tmr{*this, "tmrPoll", 250};
};

// Expected pixels, from the screen the tests run on.
inline double screenDpi() {
    return QGuiApplication::primaryScreen()->logicalDotsPerInch();
}

inline int px(int twips) {
    return static_cast<int>(std::lround(twips * screenDpi() / 1440.0));
}

inline QRect pxRect(const ui::Place& p) {
    return {px(p.left), px(p.top), px(p.width), px(p.height)};
}

template <typename W>
W* widgetOf(const gui::FormView& view, const ui::Control& control) {
    return qobject_cast<W*>(view.widgetFor(control));
}

}  // namespace guitest
