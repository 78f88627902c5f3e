// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace gui {

namespace {
constexpr double kTwipsPerInch = 1440.0;
constexpr double kFallbackDpi = 96.0;  // logical DPI of a standard screen, pixels per inch
}  // namespace

int twipsToPixels(int twips, double logicalDpi) {
    return static_cast<int>(std::lround(twips * logicalDpi / kTwipsPerInch));
}

int pixelsToTwips(int pixels, double logicalDpi) {
    return static_cast<int>(std::lround(pixels * kTwipsPerInch / logicalDpi));
}

QRect placeToRect(const ui::Place& place, double logicalDpi) {
    return {twipsToPixels(place.left, logicalDpi), twipsToPixels(place.top, logicalDpi),
            twipsToPixels(place.width, logicalDpi), twipsToPixels(place.height, logicalDpi)};
}

double logicalDpi(const QWidget& widget) {
    const QScreen* screen = widget.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : kFallbackDpi;
}

}  // namespace gui
