// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"
#include "gui/FormView.h"
#include "gui/ViewManager.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(HandBoxView, PersonTicksConnectThroughTheWidgetAndSeesThePosition) {
    TestDriver d({.position = 4321});
    d.profile.preset("RegVer", "6.0.0");
    gui::ViewManager views;
    const Subscription shown = d.ctx.addFormListener([&views](ui::Form& form) { views.show(form); });
    d.start();
    frmHandBoxT& hb = *d.windows.handBox;
    gui::FormView* view = views.view(hb);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());

    auto* connect = qobject_cast<QAbstractButton*>(view->widgetFor(hb.ManualConnect));
    ASSERT_NE(connect, nullptr);
    connect->click();
    EXPECT_TRUE(d.port.connected());
    EXPECT_TRUE(connect->isChecked());
    EXPECT_FALSE(connect->isEnabled());

    d.run(20);  // the next poll tick shows the controller's position
    auto* position = qobject_cast<QLabel*>(view->widgetFor(hb.PositionTF));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->text(), "4321");
    hb.setPosition(77);
    EXPECT_EQ(position->text(), "77");
}

}  // namespace
