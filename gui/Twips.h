// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Controls.h"

#include <QRect>

class QWidget;

namespace gui {

// Twips are 1/1440 inch; a screen shows logicalDpi pixels per inch, so at
// 96 DPI one pixel is 15 twips.
int twipsToPixels(int twips, double logicalDpi);
int pixelsToTwips(int pixels, double logicalDpi);
QRect placeToRect(const ui::Place& place, double logicalDpi);

// The logical DPI of the screen the widget is on (the primary screen before
// it is placed); 96 without any screen.
double logicalDpi(const QWidget& widget);

}  // namespace gui
