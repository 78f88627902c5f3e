// SPDX-License-Identifier: GPL-3.0-or-later
#include "Forms.h"

#include <gtest/gtest.h>

#include <QRect>
#include <QStringList>

#include <algorithm>

namespace {

QRect rectOf(const ui::Control& c) {
    return {c.place().left, c.place().top, c.place().width, c.place().height};
}

std::vector<const ui::Control*> shown(const ui::Form& form) {
    std::vector<const ui::Control*> list;
    for (const ui::Control* c : form.controls())
        if (c->visible()) list.push_back(c);
    return list;
}

// Controls placed right of x = 2400 appear only when the window is widened,
// so none may straddle that line, and all must fit the widened window.
TEST(LayoutGeometry, HandBoxControlsLieWhollyInTheNarrowOrTheWidenedPart) {
    constexpr int kNarrowEdge = 2400;    // twips
    constexpr int kWidenedWidth = 7710;  // twips
    handbox::HandBoxForm form;
    for (const ui::Control* c : shown(form)) {
        const QRect r = rectOf(*c);
        EXPECT_TRUE(r.right() < kNarrowEdge || r.left() >= kNarrowEdge) << c->name().toStdString();
        EXPECT_LT(r.right(), kWidenedWidth) << c->name().toStdString();
        EXPECT_LT(r.bottom(), form.place().height) << c->name().toStdString();
    }
}

// A view that shows the window's parts one after another (the browser on a
// phone) takes each control with the one area it lies in: the manual
// controls, the stored positions, the compensation panel.
TEST(LayoutGeometry, HandBoxAreasHoldEveryControlWhollyInOneOfThem) {
    handbox::HandBoxForm form;
    QStringList names;
    std::vector<QRect> areas;
    for (const ui::Area& area : form.areas()) {
        names << area.name;
        areas.push_back({area.place.left, area.place.top, area.place.width, area.place.height});
    }
    EXPECT_EQ(names, (QStringList{"manual", "positions", "compensation"}));
    for (const ui::Control* c : shown(form)) {
        if (c->kind() == ui::Kind::Timer) continue;
        const QRect r = rectOf(*c);
        EXPECT_EQ(std::count_if(areas.begin(), areas.end(), [&](const QRect& a) { return a.contains(r); }), 1)
            << c->name().toStdString();
    }
    EXPECT_LE(areas[0].right(), handbox::HandBoxForm::kNarrowWidth) << "the narrowed window shows the manual part";
}

const QStringList kAdvancedOnly = {"fraCapabilities", "chkCanTemp",      "chkCanTempComp", "chkCanStepSize",
                                   "chkSynchronous",  "chkBacklashDir",  "fraTemperature", "lblTempCur",
                                   "TempCurTF",       "lblTempMax",      "TempMaxTF",      "lblTempSteps",
                                   "TempStepsTF",     "lblBacklashComp", "BacklashCompTF", "lblTempAvgCnt",
                                   "TempAvgCntTF",    "chkCentigrade",   "lblDriverInfo"};

// A form's width and height are those of the window's inside, so a control
// is seen when it lies within them.
TEST(LayoutGeometry, SetupBasicHeightShowsExactlyTheBasicControls) {
    setup::SetupForm form;
    for (const ui::Control* c : shown(form)) {
        const QRect r = rectOf(*c);
        const std::string name = c->name().toStdString();
        EXPECT_LT(r.right(), form.place().width) << name;
        if (kAdvancedOnly.contains(c->name())) {
            EXPECT_GE(r.top(), setup::SetupForm::kBasicHeight) << name;
            EXPECT_LT(r.bottom(), setup::SetupForm::kAdvancedHeight) << name;
        } else {
            EXPECT_LT(r.bottom(), setup::SetupForm::kBasicHeight) << name;
        }
    }
}

TEST(LayoutGeometry, SetupShownControlsDoNotOverlap) {
    setup::SetupForm form;
    const auto controls = shown(form);
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            EXPECT_FALSE(rectOf(*controls[i]).intersects(rectOf(*controls[j])))
                << controls[i]->name().toStdString() << " / " << controls[j]->name().toStdString();
}

}  // namespace
