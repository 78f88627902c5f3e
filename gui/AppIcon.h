// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>

namespace gui {

// The driver's icon: a focuser seen from the side, its housing with the
// drawtube out of it and the knurled focus knob below, red on black like
// the hand box. Drawn anew at each size, so that it reads at 16 pixels too.
QImage iconImage(int size);
// The icon at the sizes the icon theme takes, for the windows' title bars
// and the task switcher.
QIcon applicationIcon();

}  // namespace gui
