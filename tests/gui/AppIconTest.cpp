// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleForm.h"

#include "gui/AppIcon.h"
#include "gui/FormView.h"
#include "gui/ViewManager.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

bool reddish(QColor c) {
    return c.alpha() == 255 && c.red() > 180 && c.green() < 80 && c.blue() < 80;
}
bool metal(QColor c) {
    return c.alpha() == 255 && c.red() > 150 && std::abs(c.red() - c.blue()) < 30;
}

// At every size: the knob's red below, the housing's metal above it, and
// the background's dark corner inside the rounded edge.
TEST(AppIcon, EverySizeShowsTheHousingAndTheKnob) {
    for (int size : kThemeSizes) {
        const QImage image = gui::iconImage(size);
        ASSERT_EQ(image.size(), QSize(size, size));
        const auto at = [&](double x, double y) { return image.pixelColor(int(x * size / 64), int(y * size / 64)); };
        EXPECT_TRUE(metal(at(16, 22))) << size << " px: housing";
        EXPECT_TRUE(metal(at(54, 27))) << size << " px: drawtube";
        bool knob = false;
        for (double x = 13; x < 33; x += 0.5)
            for (double y = 36; y < 56; y += 0.5) knob = knob || reddish(at(x, y));
        EXPECT_TRUE(knob) << size << " px: knob";
        EXPECT_EQ(at(56, 54).alpha(), 255) << size << " px: background";
        EXPECT_EQ(at(0, 0).alpha(), 0) << size << " px: corner";
    }
}

TEST(AppIcon, TheWindowsAndTheMessageBoxesCarryIt) {
    gui::ViewManager views;
    guitest::SampleForm form;
    const QList<QSize> sizes = gui::applicationIcon().availableSizes();
    EXPECT_EQ(sizes.size(), int(std::size(kThemeSizes)));
    EXPECT_EQ(views.show(form).windowIcon().availableSizes(), sizes);
    QMessageBox box;
    EXPECT_EQ(box.windowIcon().availableSizes(), sizes);
}

}  // namespace
