// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleForm.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using guitest::px;
using guitest::SampleForm;

TEST(FormWindow, FollowsTheFormsCaptionPlaceAndVisibility) {
    SampleForm form;
    gui::FormView view(form);
    EXPECT_FALSE(view.isVisible());
    form.setVisible(true);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.windowTitle(), "Sample");
    EXPECT_EQ(view.pos(), QPoint(px(1500), px(1200)));
    EXPECT_EQ(view.size(), QSize(px(6000), px(4500)));
    EXPECT_EQ(view.palette().color(QPalette::Window), Qt::black);

    form.setCaption(" VARNO DRAVO Focuser");
    form.resize(7710, 4500);
    form.move(3000, 1500);
    EXPECT_EQ(view.windowTitle(), " VARNO DRAVO Focuser");
    EXPECT_EQ(view.pos(), QPoint(px(3000), px(1500)));
    EXPECT_EQ(view.size(), QSize(px(7710), px(4500)));
    form.setVisible(false);
    EXPECT_FALSE(view.isVisible());
}

TEST(FormWindow, ModelPlaceIsAppliedWithoutWritingItBack) {
    SampleForm form;
    form.setVisible(true);
    gui::FormView view(form);
    QSignalSpy changes(&form, &ui::Form::changed);
    // Not a whole number of pixels at any usual DPI.
    form.resize(2355, 6583);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(form.place().width, 2355);
    EXPECT_EQ(form.place().height, 6583);
}

TEST(FormWindow, PersonsResizeAndMoveAreWrittenToTheModel) {
    SampleForm form;
    form.setVisible(true);
    gui::FormView view(form);
    view.resize(px(5415), px(3000));
    view.move(px(600), px(900));
    QCoreApplication::processEvents();
    const double dpi = guitest::screenDpi();
    EXPECT_EQ(form.place().width, gui::pixelsToTwips(view.width(), dpi));
    EXPECT_EQ(form.place().height, gui::pixelsToTwips(view.height(), dpi));
    EXPECT_EQ(form.place().left, gui::pixelsToTwips(view.x(), dpi));
    EXPECT_EQ(form.place().top, gui::pixelsToTwips(view.y(), dpi));
}

TEST(FormWindow, AModelThatHoldsItsWidthSnapsThePersonsResizeBack) {
    SampleForm form;
    form.setVisible(true);
    QObject::connect(&form, &ui::Form::changed, &form, [&form] {
        if (form.place().width != 5415) form.resize(5415, form.place().height);
    });
    gui::FormView view(form);
    view.resize(px(3000), px(4000));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.size(), QSize(px(5415), px(4000)));
    EXPECT_EQ(form.place().width, 5415);
}

TEST(FormWindow, AFixedSizeFormHoldsItsSizeAndAToolFormStaysOutOfTheTaskbar) {
    SampleForm form;
    form.setSizable(false);
    form.setVisible(true);
    gui::FormView view(form);
    EXPECT_EQ(view.minimumSize(), view.size());
    EXPECT_EQ(view.maximumSize(), view.size());
    form.resize(7710, 4500);  // the code widens it, as the hand box does
    EXPECT_EQ(view.size(), QSize(px(7710), px(4500)));
    EXPECT_EQ(view.maximumSize(), view.size());
    EXPECT_FALSE(view.windowFlags().testFlag(Qt::Tool));

    form.setSizable(true);
    form.setInTaskbar(false);
    EXPECT_EQ(view.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(view.isVisible());
}

TEST(FormWindow, WindowStateAndTopMostFollowTheModel) {
    SampleForm form;
    form.setWindowState(ui::WindowState::Minimized);
    form.setVisible(true);
    gui::FormView view(form);
    EXPECT_TRUE(view.isMinimized());
    form.setWindowState(ui::WindowState::Normal);
    EXPECT_FALSE(view.isMinimized());
    EXPECT_TRUE(view.isVisible());

    form.setTopMost(true);
    EXPECT_TRUE(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(view.isVisible());
    form.setTopMost(false);
    EXPECT_FALSE(view.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(FormWindow, PersonMinimisingTheWindowIsWrittenToTheModel) {
    SampleForm form;
    form.setVisible(true);
    gui::FormView view(form);
    view.showMinimized();
    EXPECT_EQ(form.windowState(), ui::WindowState::Minimized);
    view.showNormal();
    EXPECT_EQ(form.windowState(), ui::WindowState::Normal);
}

TEST(FormWindow, CloseBoxAsksTheModel) {
    SampleForm form;
    form.setVisible(true);
    gui::FormView view(form);
    int requests = 0;
    form.onCloseRequest = [&] { ++requests; };
    view.close();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(form.visible());
    EXPECT_TRUE(view.isVisible());

    form.onCloseRequest = nullptr;
    view.close();
    EXPECT_FALSE(form.visible());
    EXPECT_FALSE(view.isVisible());
}

// Escape clicks the form's cancel button from wherever the focus is; a
// form without one, or with it disabled, lets the key go by.
TEST(FormWindow, EscapeClicksTheCancelButton) {
    SampleForm form;
    form.setVisible(true);
    gui::FormView view(form);
    int clicks = 0;
    form.cmd.onClick = [&] { ++clicks; };
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(clicks, 0);

    form.setCancelButton(&form.cmd);
    QTest::keyClick(guitest::widgetOf<QWidget>(view, form.txt), Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(&view, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(clicks, 1);
    form.cmd.setEnabled(false);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
}

// A form's own Escape work (the hand box's Stop) runs when no enabled
// cancel button takes the key, and only on the plain key.
TEST(FormWindow, EscapeRunsTheFormsEscapeWorkWhenNoCancelButtonTakesIt) {
    SampleForm form;
    form.setVisible(true);
    gui::FormView view(form);
    int clicks = 0, escapes = 0;
    form.cmd.onClick = [&] { ++clicks; };
    form.onEscapeKey = [&] { ++escapes; };
    QTest::keyClick(guitest::widgetOf<QWidget>(view, form.txt), Qt::Key_Escape);
    QTest::keyClick(&view, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(escapes, 1);

    form.setCancelButton(&form.cmd);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(std::pair(clicks, escapes), std::pair(1, 1)) << "the cancel button goes first";
    form.cmd.setEnabled(false);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(std::pair(clicks, escapes), std::pair(1, 2));
}

TEST(FormWindow, DestroyingTheFormLeavesAnEmptyHiddenView) {
    auto form = std::make_unique<SampleForm>();
    form->setVisible(true);
    gui::FormView view(*form);
    QWidget* box = view.widgetFor(form->chk);
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.form(), nullptr);
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(view.findChildren<QCheckBox*>().isEmpty());
    EXPECT_FALSE(view.findChildren<QWidget*>().contains(box));
    // The window is still there for a person to poke at.
    view.show();
    view.resize(100, 100);
    view.move(10, 10);
    EXPECT_TRUE(view.close());
}

}  // namespace
