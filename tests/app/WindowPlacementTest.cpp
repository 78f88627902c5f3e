// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowPlacement.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

namespace {

constexpr int kPx = 15;  // twips per pixel of the virtual screen
// The traffic window's inside and its frame (caption bar, borders), in pixels.
constexpr int kWidth = 354, kHeight = 387, kFrameWidth = 8, kFrameHeight = 33;

TEST(WindowPlacement, BesideTheOwnerAndInsideTheScreenFrameIncluded) {
    struct Case {
        const char* what;
        ui::Place owner;  // pixels
        ui::Place screen;
        int left, top;
    };
    const ui::Place screen{0, 0, 1600, 1000};
    const Case cases[] = {
        {"room on the right", {100, 100, 157, 439}, screen, 100 + 157 + kFrameWidth, 100},
        {"no room on the right: on the left", {1400, 100, 157, 439}, screen, 1400 - kWidth - kFrameWidth, 100},
        {"low on the screen: up until the frame's bottom fits",
         {100, 900, 157, 439},
         screen,
         265,
         1000 - kHeight - kFrameHeight},
        {"above the screen: down to its top", {100, -300, 157, 439}, screen, 265, 0},
        {"a panel at the top and left", {0, 0, 157, 439}, {40, 30, 1560, 970}, 165, 30},
        {"no room either side: on the left, at the screen's edge", {10, 100, 157, 439}, {0, 0, 400, 600}, 0, 100},
        {"no screen known: beside the owner", {100, 900, 157, 439}, {}, 265, 900},
    };
    const auto twips = [](ui::Place p) { return ui::Place{p.left * kPx, p.top * kPx, p.width * kPx, p.height * kPx}; };
    for (const Case& c : cases) {
        const ui::Place placed =
            besideWithinScreen(twips(c.owner), {0, 0, kWidth * kPx, kHeight * kPx}, twips(c.screen));
        EXPECT_EQ(placed.left, c.left * kPx) << c.what;
        EXPECT_EQ(placed.top, c.top * kPx) << c.what;
        EXPECT_EQ(placed.width, kWidth * kPx) << c.what;
        EXPECT_EQ(placed.height, kHeight * kPx) << c.what;
    }
}

// Each opening makes a new window, placed anew by the hand box's place.
TEST(WindowPlacement, TheTrafficWindowOpensInsideTheScreen) {
    TestDriver d;
    d.profile.preset("RegVer", "6.0.0");
    d.profile.preset("Top", "900");
    d.start();
    d.windows.handBox->cmdTraffic.click();
    const ui::Place& placed = d.windows.trafficWindow()->place();
    EXPECT_GT(placed.left, d.windows.handBox->place().left);
    EXPECT_LE(placed.top + placed.height + kFrameHeight * kPx, d.runtime.screen.height);
}

}  // namespace
