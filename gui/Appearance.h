// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Controls.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace gui {

QColor colorOf(quint32 rgb);

// A palette that paints a control in its model's colours: every background
// role takes back, every text role takes fore. Disabled text is dimmed
// toward the background, so a disabled control looks it in any colours.
QPalette controlPalette(const QPalette& base, quint32 back, quint32 fore);

// The model's font over the view's: an empty name or 0 points keep the
// view's family or size.
QFont fontFor(const ui::Font& font, const QFont& viewFont);

Qt::Alignment horizontalAlignment(ui::Align align);

// Setters that leave the widget alone when nothing changes, so frequent
// model updates (a position readout) cost no restyling.
void setPaletteIfChanged(QWidget& widget, const QPalette& palette);
void setFontIfChanged(QWidget& widget, const QFont& font);

}  // namespace gui
