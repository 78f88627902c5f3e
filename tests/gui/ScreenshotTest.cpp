// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/FormView.h"
#include "gui/ViewManager.h"
#include "handbox/HandBox.h"
#include "setup/SetupDialog.h"
#include "support/TestDriver.h"
#include "traffic/TrafficWindow.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr double kTwipsPerPixel = 15;  // 96 dpi, the offscreen screen

QRect expectedRect(const ui::Control& c) {
    const ui::Place& p = c.place();
    return {qRound(p.left / kTwipsPerPixel), qRound(p.top / kTwipsPerPixel), qRound(p.width / kTwipsPerPixel),
            qRound(p.height / kTwipsPerPixel)};
}

QRect modelRect(const ui::Control& c) {
    return {c.place().left, c.place().top, c.place().width, c.place().height};
}

bool near(const QRect& a, const QRect& b) {
    return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1 && std::abs(a.width() - b.width()) <= 1 &&
           std::abs(a.height() - b.height()) <= 1;
}

// Every control has its widget at its place; two shown widgets overlap only
// where the form itself places their controls over each other.
void expectDrawnAsPlaced(const gui::FormView& view, const ui::Form& form) {
    std::vector<const ui::Control*> shown;
    for (const ui::Control* c : form.controls()) {
        if (c->kind() == ui::Kind::Timer) continue;
        const QWidget* widget = view.widgetFor(*c);
        ASSERT_NE(widget, nullptr) << c->name().toStdString();
        EXPECT_TRUE(near(widget->geometry(), expectedRect(*c))) << c->name().toStdString();
        const bool inside = c->place().left < form.place().width && c->place().top < form.place().height;
        if (widget->isVisibleTo(&view) && inside) shown.push_back(c);
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const QRect a = view.widgetFor(*shown[i])->geometry();
            const QRect b = view.widgetFor(*shown[j])->geometry();
            if (a.intersects(b)) {
                EXPECT_TRUE(modelRect(*shown[i]).intersects(modelRect(*shown[j])))
                    << shown[i]->name().toStdString() << " / " << shown[j]->name().toStdString();
            }
        }
}

// Every shown label's text, wrapped as its widget wraps it, fits inside the
// widget: no caption is cut at its place.
void expectLabelsUncut(const gui::FormView& view, const ui::Form& form) {
    for (const ui::Control* c : form.controls()) {
        const auto* label = qobject_cast<const QLabel*>(view.widgetFor(*c));
        if (!label || !label->isVisibleTo(&view) || label->text().isEmpty()) continue;
        const QRect room = label->contentsRect();
        const int flags = int(label->alignment()) | Qt::TextWordWrap;
        const QRect needed = label->fontMetrics().boundingRect(room, flags, label->text());
        const std::string what = c->name().toStdString() + " \"" + label->text().toStdString() + "\"";
        EXPECT_LE(needed.width(), room.width()) << what;
        EXPECT_LE(needed.height(), room.height()) << what;
    }
}

// The trace box ends as far above the window's bottom edge as it starts
// from its left edge, however tall the person makes the window.
void expectTraceReachesTheBottom(const gui::FormView& view, const frmShowT& traffic) {
    const QRect box = view.widgetFor(traffic.txtTraffic)->geometry();
    EXPECT_NEAR(view.height() - (box.y() + box.height()), box.x(), 1) << view.height();
}

void save(gui::FormView& view, const QString& name) {
    const QString folder = qEnvironmentVariable("DRAVO_BIN_DIR", QDir::tempPath()) + "/screenshots";
    QDir().mkpath(folder);
    EXPECT_TRUE(view.grab().save(folder + "/" + name + ".png")) << name.toStdString();
}

// Renders the windows for a reviewer to look at (build/screenshots/).
TEST(Screenshots, HandBoxTrafficWindowAndSetupDialog) {
    TestDriver d;
    d.profile.preset("RegVer", "6.0.0");
    d.profile.preset("AlwaysOnTop", "False");
    gui::ViewManager views;
    const Subscription shown = d.ctx.addFormListener([&views](ui::Form& form) { views.show(form); });
    d.start();
    frmHandBoxT& hb = *d.windows.handBox;
    gui::FormView& view = *views.view(hb);
    expectDrawnAsPlaced(view, hb);
    expectLabelsUncut(view, hb);
    save(view, "handbox-narrow");

    d.connect();
    d.run(1100);
    hb.cmdPositions.click();
    hb.Comp_Temp_Value.setText("15");  // an edited value, yellow until saved
    expectDrawnAsPlaced(view, hb);
    expectLabelsUncut(view, hb);
    EXPECT_EQ(view.width(), qRound(7710 / kTwipsPerPixel));
    save(view, "handbox-widened");

    hb.cmdTraffic.click();
    gui::FormView& traffic = *views.view(*d.windows.trafficWindow());
    expectDrawnAsPlaced(traffic, *d.windows.trafficWindow());
    expectTraceReachesTheBottom(traffic, *d.windows.trafficWindow());
    save(traffic, "traffic");
    traffic.resize(traffic.width(), traffic.height() + 100);
    expectTraceReachesTheBottom(traffic, *d.windows.trafficWindow());

    d.runtime.onModal = [&](ui::Form& form) {
        gui::FormView& setup = *views.view(form);
        EXPECT_TRUE(setup.isVisible());
        expectDrawnAsPlaced(setup, form);
        expectLabelsUncut(setup, form);
        save(setup, "setup-basic");
        d.windows.setupDialog().form().cmdAdvanced.click();
        expectDrawnAsPlaced(setup, form);
        expectLabelsUncut(setup, form);
        save(setup, "setup-advanced");
        d.windows.setupDialog().form().cmdCancel.click();
    };
    hb.cmdSetup.click();
}

}  // namespace
