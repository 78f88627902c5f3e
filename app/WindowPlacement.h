// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Controls.h"

// Where a window opens beside its owner: to the owner's right, top edges
// level, or to its left when the right has no room; then moved as little
// as needed to lie inside the screen's free area, frame included. All in
// twips; an empty screen (none known) leaves the place beside the owner.
ui::Place besideWithinScreen(const ui::Place& owner, const ui::Place& window, const ui::Place& screen);
