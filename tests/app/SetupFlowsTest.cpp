// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SetupFlows.h"
#include "core/SettingsKeys.h"
#include "device/Exchange.h"
#include "driver/Focuser.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"

#include <QRegularExpression>

#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Step = std::function<void(frmSetup&, setup::SetupForm&)>;

void cancel(frmSetup&, setup::SetupForm& f) {
    f.cmdCancel.click();
}

// A driver connected to a simulated Dravo2; each showing of the dialog runs
// the next scripted step (Cancel when none is left).
class SetupFlows : public ::testing::Test {
protected:
    SetupFlows() {
        d.startConnected();
        d.runtime.onModal = [this](ui::Form&) {
            const Step step = steps.empty() ? Step(cancel) : steps.front();
            if (!steps.empty()) steps.pop_front();
            ++showings;
            step(d.windows.setupDialog(), d.windows.setupDialog().form());
        };
    }

    void handBoxSetup(std::deque<Step> script) {
        steps = std::move(script);
        d.windows.handBox->cmdSetup.click();
    }
    QString stored(const QString& key, const QString& subkey = {}) {
        return d.profile.readValue(kDriverId, key, subkey);
    }
    static QStringList batch(const QStringList& transcript) { return transcript.filter(QRegularExpression("^:C")); }

    TestDriver d;
    std::deque<Step> steps;
    int showings = 0;
};

TEST_F(SetupFlows, CancelStillSendsTheMotorSettingsAndTheResetPosition) {
    handBoxSetup({[](frmSetup&, setup::SetupForm& f) {
        f.optTypeAbsolute.select();
        f.MaxStepTF.setText("36000");
        f.cmdResetPos.click();
        f.cmdCancel.click();
    }});
    EXPECT_EQ(batch(d.takeTranscript()),
              (QStringList{":CO050#", ":CW0#", ":CF010#", ":CS010#", ":CC1#", ":CP+018000#"}));
    EXPECT_TRUE(d.windows.handBox->visible());
    EXPECT_TRUE(d.windows.handBox->timer.enabled());
}

// A controller that takes no command ends the client flow with the
// failure; the poll loop runs on all the same.
TEST_F(SetupFlows, AFlowThatFailsOnTheWayLeavesThePollLoopRunning) {
    Focuser client(d.ctx);
    steps = {[this](frmSetup&, setup::SetupForm& f) {
        d.port.failTransmit = true;
        f.cmdOK.click();
    }};
    EXPECT_THROW(client.SetupDialog(), CommandFailed);
    d.port.failTransmit = false;
    EXPECT_TRUE(d.windows.handBox->timer.enabled());
}

TEST_F(SetupFlows, ValuesBeforeARefusedOneStayAppliedAndTheDialogComesBack) {
    handBoxSetup({[](frmSetup&, setup::SetupForm& f) {
                      f.MaxStepTF.setText("40000");
                      f.MaxIncTF.setText("1000");
                      f.cmdOK.click();
                  },
                  [this](frmSetup&, setup::SetupForm& f) {
                      EXPECT_EQ(f.MaxIncTF.text(), "999");
                      EXPECT_EQ(d.runtime.messages().last(),
                                "invalid input in Max Increment, must be 1000 > MaxInc > 0");
                      f.cmdCancel.click();
                  }});
    EXPECT_EQ(showings, 2);
    EXPECT_EQ(d.s.g_lMaxStep, 40000);
    EXPECT_EQ(stored("MaxStep"), "40000");
}

// Centred on the hand box the first time; then where the person put it,
// through a refused entry's message box and at the next opening.
TEST_F(SetupFlows, TheDialogOpensCentredOnTheHandBoxThenWhereItWasLeft) {
    frmHandBoxT& hb = *d.windows.handBox;
    hb.move(3000, 1500);
    const ui::Place owner = hb.place();
    const ui::Place own = d.windows.setupDialog().form().place();
    const std::pair<int, int> centred{owner.left + (owner.width - own.width) / 2,
                                      owner.top + (owner.height - own.height) / 2};
    std::vector<std::pair<int, int>> shownAt;
    const auto at = [&](setup::SetupForm& f) { shownAt.emplace_back(f.place().left, f.place().top); };
    handBoxSetup({[&](frmSetup&, setup::SetupForm& f) {
                      at(f);
                      f.move(6000, 4500);  // the person drags it
                      f.MaxIncTF.setText("1000");
                      f.cmdOK.click();
                  },
                  [&](frmSetup&, setup::SetupForm& f) {
                      at(f);
                      f.cmdCancel.click();
                  }});
    hb.move(0, 0);
    handBoxSetup({[&](frmSetup&, setup::SetupForm& f) {
        at(f);
        f.cmdCancel.click();
    }});
    EXPECT_EQ(shownAt, (std::vector<std::pair<int, int>>{centred, {6000, 4500}, {6000, 4500}}));
}

// A hand box near the screen's corner puts no part of the dialog off it.
TEST_F(SetupFlows, ADialogCentredOnAHandBoxInTheCornerStaysOnTheScreen) {
    d.windows.handBox->move(0, 0);
    handBoxSetup({[](frmSetup&, setup::SetupForm& f) {
        EXPECT_GE(f.place().left, 0);
        EXPECT_GE(f.place().top, 0);
        f.cmdCancel.click();
    }});
    EXPECT_EQ(showings, 1);
}

// Escape is Cancel: the dialog closes and the flow goes on as after Cancel.
TEST_F(SetupFlows, EscapeCancelsTheDialog) {
    handBoxSetup({[this](frmSetup& dlg, setup::SetupForm& f) {
        f.MaxStepTF.setText("40000");
        EXPECT_TRUE(f.pressEscape());
        EXPECT_FALSE(dlg.Result());
        EXPECT_FALSE(f.visible());
    }});
    EXPECT_EQ(showings, 1);
    EXPECT_NE(d.s.g_lMaxStep, 40000);
    EXPECT_NE(stored("MaxStep"), "40000");
}

TEST_F(SetupFlows, AcceptedValuesReachTheStateTheSettingsAndTheController) {
    handBoxSetup({[](frmSetup&, setup::SetupForm& f) {
        f.StepTimeOffTF.setText("2.5");
        f.FastModeDelayTF.setText("12");
        f.StepTimeTF.setText("80");
        f.optTypeAbsolute.select();
        f.chkAlwaysTop.setChecked(false);
        f.cmdOK.click();
    }});
    EXPECT_EQ(d.s.g_lStepTimeOff, 2);
    EXPECT_EQ(d.s.g_lFastModeDelay, 12);
    EXPECT_TRUE(d.s.g_bAbsolute);
    EXPECT_EQ(stored("Absolute"), "True");
    EXPECT_EQ(stored("StepTimeOff"), "2");
    EXPECT_EQ(stored("AlwaysOnTop"), "False");
    EXPECT_FALSE(d.windows.handBox->topMost());
    EXPECT_EQ(batch(d.takeTranscript()).mid(0, 4), (QStringList{":CO080#", ":CW0#", ":CF002#", ":CS012#"}));
    EXPECT_EQ(d.s.g_lStepTimeOffLast, 2);
}

TEST_F(SetupFlows, BothStepModesStoredShowFullTorqueOnly) {
    d.s.g_bHalfStep = d.s.g_bFullTorque = true;
    handBoxSetup({[](frmSetup& dlg, setup::SetupForm& f) {
        EXPECT_TRUE(dlg.FullTorque());
        EXPECT_FALSE(dlg.HalfStep());
        f.cmdOK.click();
    }});
    EXPECT_EQ(stored("HalfStep"), "False");
    EXPECT_EQ(stored("FullTorque"), "True");
}

TEST_F(SetupFlows, ClientFlowOnANewStoreWritesItsOwnDefaultsAndLoadsThem) {
    d.profile.preset("RegVer", "");
    d.profile.clearWrites();
    Focuser client(d.ctx);
    steps = {[](frmSetup& dlg, setup::SetupForm& f) {
        EXPECT_TRUE(dlg.Absolute());
        EXPECT_EQ(f.TempAvgCntTF.text(), "60");
        f.cmdCancel.click();
    }};
    client.SetupDialog();
    EXPECT_EQ(showings, 1);
    const QStringList writes = d.profile.writes();
    EXPECT_EQ(writes.first(), "RegVer=6.0.0");
    EXPECT_TRUE(writes.contains("Capabilities/TempAvgCnt=60"));
    EXPECT_TRUE(writes.contains("Centigrade=False"));
    EXPECT_FALSE(writes.join('|').contains("CanTempComp"));
    EXPECT_TRUE(d.s.g_bAbsolute);
    EXPECT_FALSE(d.s.g_bCentigrade);
}

TEST_F(SetupFlows, ClientFlowOnACurrentStoreWritesNothingFirstAndKeepsTheControllersCounter) {
    d.profile.preset("Position", "777");
    d.profile.clearWrites();
    Focuser client(d.ctx);
    steps = {[this](frmSetup&, setup::SetupForm& f) {
        EXPECT_TRUE(d.profile.writes().isEmpty());
        EXPECT_EQ(d.s.g_lPosition, 777);
        f.cmdCancel.click();
    }};
    client.SetupDialog();
    EXPECT_FALSE(batch(d.takeTranscript()).join('|').contains(":CP"));

    steps = {[](frmSetup&, setup::SetupForm& f) {
        f.optTypeRelative.select();
        f.cmdResetPos.click();
        f.cmdCancel.click();
    }};
    client.SetupDialog();
    EXPECT_EQ(batch(d.takeTranscript()).last(), ":CP+000000#");
}

TEST(SetupFlowsHeadless, ClientIsToldWhereTheSetupPageIs) {
    TestDriver d;
    DriverWindows headless(d.ctx, true);
    d.profile.preset("RegVer", "6.0.0");
    d.start();
    d.ctx.setupAccess = &headless;
    d.ctx.setupPageAddress = "http://127.0.0.1:11111/setup/v1/focuser/0/setup";
    Focuser client(d.ctx);
    try {
        client.SetupDialog();
        FAIL() << "SetupDialog ran without a desktop";
    } catch (const DriverError& e) {
        EXPECT_EQ(e.number, 0x8004040Bu);
        EXPECT_TRUE(e.description.contains(d.ctx.setupPageAddress)) << e.description.toStdString();
    }
}

}  // namespace
