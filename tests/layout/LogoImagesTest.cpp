// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include <gtest/gtest.h>

#include <QPixmap>

namespace {

TEST(LogoImages, EveryPictureOnEveryFormLoadsFromTheResources) {
    int pictures = 0;
    for (const char* name : layout_test::kFormNames) {
        auto form = layout_test::makeForm(name);
        for (const ui::Control* c : form->controls()) {
            auto* picture = qobject_cast<const ui::Picture*>(c);
            if (!picture) continue;
            ++pictures;
            EXPECT_TRUE(picture->image().startsWith(":/images/")) << picture->image().toStdString();
            EXPECT_FALSE(QPixmap(picture->image()).isNull()) << picture->image().toStdString();
        }
    }
    EXPECT_EQ(pictures, 3);  // two logos on the hand box, one on the setup dialog
}

TEST(LogoImages, BothLogosAreInTheResources) {
    handbox::HandBoxForm form;
    EXPECT_FALSE(QPixmap(":/images/maker-logo.png").isNull());
    EXPECT_FALSE(QPixmap(":/images/ascom-logo.png").isNull());
}

}  // namespace
