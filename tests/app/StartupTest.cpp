// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"
#include "core/SettingsKeys.h"
#include "device/ClientMoves.h"
#include "device/Protocol.h"
#include "driver/Focuser.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kTwipsPerPixel = 15;  // the virtual runtime's screen

TEST(Startup, NewStoreShowsEveryTraceInOrderAndOpensTheWindow) {
    TestDriver d;
    d.start();
    const QStringList expected{"VARNO DRAVO entered Main",
                               "VARNO DRAVO Init 1",
                               "VARNO DRAVO Init 2",
                               "VARNO DRAVO Init 2",
                               "VARNO DRAVO calling self REG",
                               "VARNO DRAVO Init Checking ASCOM profile",
                               "VARNO DRAVO Init Initing ASCOM profile",
                               "VARNO DRAVO loading from ASCOM profile",
                               "VARNO DRAVO loadfrmhandbox",
                               "VARNO DRAVO Init loading descriptions",
                               "VARNO DRAVO Read Pos0 returned <No description>",
                               "VARNO DRAVO assigned Pos0 ",
                               "VARNO DRAVO assigned all Pos text ",
                               "VARNO DRAVO about to set StepsSecond to 50",
                               "VARNO DRAVO about to set slider",
                               "VARNO DRAVO disabling dependencies",
                               "VARNO DRAVO loading frmSetup",
                               "VARNO DRAVO initing handbox data",
                               "VARNO DRAVO load frmsetup 2",
                               "VARNO DRAVO loadfrmhandbox",
                               "VARNO DRAVO setting dependencies",
                               "VARNO DRAVO checking screen position",
                               "VARNO DRAVO checking run state",
                               "VARNO DRAVO priming temps",
                               "VARNO DRAVO handbox show",
                               "VARNO DRAVO starting timer",
                               "VARNO DRAVO Done open"};
    EXPECT_EQ(d.runtime.messages(), expected);

    frmHandBoxT& hb = *d.windows.handBox;
    for (ui::TextBox* box : hb.descriptionBoxes()) EXPECT_EQ(box->text(), "No description");
    EXPECT_EQ(hb.place().left, 100 * kTwipsPerPixel);
    EXPECT_EQ(hb.place().top, 100 * kTwipsPerPixel);
    EXPECT_TRUE(hb.visible());
    EXPECT_EQ(hb.windowState(), ui::WindowState::Normal);
    EXPECT_EQ(hb.StepsSecond.text(), "0029.");
    EXPECT_EQ(hb.TempTF.caption(), "--.-");
    EXPECT_EQ(hb.ManualConnect.value(), 0);
    EXPECT_TRUE(hb.ManualConnect.enabled());
    for (ui::Button* b : {&hb.cmdIn, &hb.cmdOut, &hb.ContIN, &hb.ContOut}) EXPECT_FALSE(b->enabled());
    EXPECT_FALSE(hb.SavePosition0.enabled());
    EXPECT_TRUE(hb.timer.enabled());
    EXPECT_EQ(hb.timer.interval(), 10);
    EXPECT_FALSE(d.port.connected());
    EXPECT_EQ(d.s.g_dTemperature, -99.9);
    EXPECT_EQ(d.profile.deviceType(), "Focuser");
    EXPECT_EQ(d.profile.registeredDescription(), "VARNO DRAVO STEPPER Focuser Controller");
}

// The boxes stay the default; the option or the setting leaves them all
// out, and the start-up does all it did with them.
TEST(Startup, AQuietStartShowsNoTrailButStartsAsUsual) {
    struct Case {
        bool option;
        const char* setting;  // nullptr: not in the file
        bool trailShown;
    };
    for (const Case& c : {Case{false, nullptr, true}, Case{false, "False", true}, Case{true, nullptr, false},
                          Case{false, "True", false}, Case{true, "False", false}}) {
        TestDriver d;
        if (c.setting) d.profile.preset("QuietStart", c.setting, "Start");
        d.ctx.quietStart = c.option;
        d.start();
        const QString which = QString("option %1, setting %2").arg(c.option).arg(c.setting ? c.setting : "none");
        EXPECT_EQ(d.runtime.messages().contains("VARNO DRAVO Done open"), c.trailShown) << which.toStdString();
        if (!c.trailShown) {
            EXPECT_EQ(d.runtime.messages(), QStringList()) << which.toStdString();
        }
        EXPECT_EQ(d.profile.readValue(kDriverId, "RegVer"), "6.0.0") << which.toStdString();
        EXPECT_TRUE(d.windows.handBox->visible()) << which.toStdString();
        EXPECT_TRUE(d.windows.handBox->timer.enabled()) << which.toStdString();
    }
}

// Only the trail is quiet: what a person must know still gets its box.
TEST(Startup, AQuietStartStillShowsOtherMessages) {
    TestDriver d;
    d.ctx.quietStart = true;
    d.start();
    d.ctx.message("VARNO DRAVO something to know", MessageKind::Warning);
    EXPECT_EQ(d.runtime.messages(), QStringList{"VARNO DRAVO something to know"});
}

TEST(Startup, WindowOffTheLeftOrTopComesBack) {
    struct Case {
        const char* left;
        const char* top;
        int expectedLeft;
        int expectedTop;
    };
    for (const Case& c : {Case{"-50", "20", 100, 20}, Case{"5000", "-1", 5000, 100}}) {
        TestDriver d;
        d.profile.preset("RegVer", "6.0.0");
        d.profile.preset("Left", c.left);
        d.profile.preset("Top", c.top);
        d.start();
        EXPECT_EQ(d.windows.handBox->place().left, c.expectedLeft * kTwipsPerPixel) << c.left;
        EXPECT_EQ(d.windows.handBox->place().top, c.expectedTop * kTwipsPerPixel) << c.top;
        EXPECT_EQ(d.profile.readValue(kDriverId, "Left"), QString::number(c.expectedLeft));
        EXPECT_EQ(d.profile.readValue(kDriverId, "Top"), QString::number(c.expectedTop));
    }
}

TEST(Startup, StepsPerSecondFollowTheStepTime) {
    TestDriver d;
    d.profile.preset("RegVer", "6.0.0");
    d.profile.preset("StepTime", "20");
    d.start();
    EXPECT_EQ(d.windows.handBox->StepsSecond.text(), "0073.");
    EXPECT_TRUE(d.runtime.messages().contains("VARNO DRAVO about to set StepsSecond to 20"));
}

TEST(Startup, ClientStartedProcessOpensMinimisedAndSavesTheNormalPlace) {
    TestDriver d;
    d.profile.preset("RegVer", "6.0.0");
    d.profile.preset("Left", "300");
    d.profile.preset("Top", "200");
    d.start(false);
    frmHandBoxT& hb = *d.windows.handBox;
    EXPECT_EQ(hb.windowState(), ui::WindowState::Minimized);
    EXPECT_FALSE(d.s.g_bStandalone);

    d.s.g_lPosition = 4321;
    d.s.g_dTemp = 2.5;
    hb.requestClose();
    d.runtime.processEvents();  // the unload runs once the close's own handling has returned
    EXPECT_EQ(d.profile.readValue(kDriverId, "Position"), "4321");
    EXPECT_EQ(d.profile.readValue(kDriverId, "Temp"), "2.5");
    EXPECT_EQ(d.profile.readValue(kDriverId, "Left"), "300");
    EXPECT_EQ(d.profile.readValue(kDriverId, "Top"), "200");
    EXPECT_FALSE(hb.timer.enabled());
}

TEST(Startup, DescriptionsThatCannotBeLoadedAreReset) {
    // A store that fails the first description read resets all five.
    class FailingOnce : public MemoryProfile {
    public:
        QString readValue(const QString& id, const QString& key, const QString& subkey) override {
            if (key == "DescriptionPosition2" && !failed_) {
                failed_ = true;
                throw ProfileError("unreadable");
            }
            return MemoryProfile::readValue(id, key, subkey);
        }

    private:
        bool failed_ = false;
    };
    VirtualRuntime runtime;
    FailingOnce profile;
    sim::Controller controller([&] { return runtime.nowMs(); });
    sim::InProcessPort port(
        controller, [&] { return runtime.nowMs(); }, [&](qint64 ms) { runtime.advanceTo(ms); });
    RecordingDesktop desktop;
    Gate gate(runtime, port);
    DriverContext ctx(runtime, profile, port, desktop, gate);
    ClientMoves moves(ctx);
    DriverWindows windows(ctx);
    Main(ctx, windows, true);
    for (ui::TextBox* box : windows.handBox->descriptionBoxes()) EXPECT_EQ(box->text(), "Enter position description");
    EXPECT_EQ(runtime.messages().count("VARNO DRAVO Read Pos0 returned <No description>"), 1);
    EXPECT_EQ(runtime.messages().count("VARNO DRAVO Read Pos0 returned <Enter position description>"), 1);
}

}  // namespace

namespace {

// However the driver ends, a move the controller runs on its own (a hand
// box move, a stored position's goto) is stopped first, and where the motor
// came to rest is what the settings keep.
TEST(Shutdown, AMoveTheControllerRunsOnItsOwnIsStoppedAndWhereItStoppedIsStored) {
    struct Case {
        const char* end;
        bool clientStarted;
    };
    for (const Case& c : {Case{"the hand box closed", false}, Case{"the last client gone", true}}) {
        TestDriver d;
        d.profile.preset("RegVer", "6.0.0");
        d.profile.preset("Position", "0");
        d.start(!c.clientStarted);
        auto client = std::make_unique<Focuser>(d.ctx);
        client->setLink(true);
        d.run(3000);
        d.port.transmit(protocol::move(1, 0, 900));
        d.run(2000);
        ASSERT_TRUE(d.controller.moving()) << c.end;
        if (c.clientStarted)
            client.reset();
        else
            d.windows.handBox->Form_Unload();
        ASSERT_TRUE(d.windows.handBox->unloadedAlready()) << c.end;
        EXPECT_FALSE(d.controller.moving()) << c.end;
        EXPECT_LT(d.controller.position(), 900) << c.end;
        EXPECT_EQ(d.profile.readValue(kDriverId, "Position"), QString::number(d.controller.position())) << c.end;
    }
}

}  // namespace
