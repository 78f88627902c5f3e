// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowPlacement.h"

#include <algorithm>

namespace {

// A form's place is its inside; the window system adds a caption bar and
// borders, about this much, around it.
constexpr int kFrameWidth = 120;   // twips, both borders
constexpr int kFrameHeight = 495;  // twips, caption bar and bottom border

// Within [low, high - size], or at low when it is longer than that.
int within(int start, int size, int low, int high) {
    return std::max(low, std::min(start, high - size));
}

}  // namespace

ui::Place besideWithinScreen(const ui::Place& owner, const ui::Place& window, const ui::Place& screen) {
    const int outerWidth = window.width + kFrameWidth;
    const int outerHeight = window.height + kFrameHeight;
    ui::Place placed = window;
    placed.left = owner.left + owner.width + kFrameWidth;
    placed.top = owner.top;
    if (screen.width <= 0 || screen.height <= 0) return placed;
    const int right = screen.left + screen.width;
    if (placed.left + outerWidth > right) placed.left = owner.left - outerWidth;
    placed.left = within(placed.left, outerWidth, screen.left, right);
    placed.top = within(placed.top, outerHeight, screen.top, screen.top + screen.height);
    return placed;
}
