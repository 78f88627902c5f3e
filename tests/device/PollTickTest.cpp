// SPDX-License-Identifier: GPL-3.0-or-later
#include "PollFixture.h"

#include "core/SettingsKeys.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using PollTick = PollFixture;

QStringList settingCommands(const QStringList& transcript) {
    return transcript.filter(QRegularExpression("^:C"));
}

TEST_F(PollTick, ChangedMotorSettingsAreSentOnce) {
    struct Case {
        std::function<void(DriverState&)> change;
        const char* command;
    };
    const Case cases[] = {
        {[](DriverState& s) { s.g_lStepTime = 5; }, ":CO005#"},
        {[](DriverState& s) { s.g_lStepTime = 1234; }, ":CO1234#"},
        {[](DriverState& s) { s.g_lPhaseSelect = 2; }, ":CW2#"},
        {[](DriverState& s) { s.g_lStepTimeOff = 7; }, ":CF007#"},
        {[](DriverState& s) { s.g_lFastModeDelay = 12; }, ":CS012#"},
        {[](DriverState& s) { s.g_bCoilsOff = false; }, ":CC0"},
        {[](DriverState& s) { s.g_bCoilsOff = true; }, ":CC1"},
    };
    for (const Case& c : cases) {
        c.change(d.s);
        tick();
        EXPECT_EQ(settingCommands(d.takeTranscript()), QStringList{c.command});
        tick();
        EXPECT_TRUE(settingCommands(d.takeTranscript()).isEmpty()) << c.command;
    }
}

TEST_F(PollTick, StepTimeChangedWhileClosedGoesOutOnceThePortOpens) {
    d.port.setConnected(false);
    d.s.g_lStepTime = 80;
    tick();
    tick();
    EXPECT_TRUE(d.takeTranscript().isEmpty());
    d.port.setConnected(true);
    tick();
    EXPECT_EQ(settingCommands(d.takeTranscript()), QStringList{":CO080#"});
    EXPECT_EQ(d.s.g_lStepTimeLast, 80);
}

// The position is saved on every reading tick; a store that cannot be
// written must not stop the loop.
TEST_F(PollTick, FailedSettingsWriteIsShownAndTheLoopGoesOn) {
    d.profile.failWrites = true;
    d.controller.setPosition(150);
    hb().timer.setEnabled(true);
    d.run(1100);
    EXPECT_EQ(d.runtime.messages(),
              QStringList{"VARNO DRAVO error: Cannot write the settings file: No space left on device"});
    EXPECT_FALSE(d.s.g_bmoving);
    EXPECT_TRUE(hb().timer.enabled());
    EXPECT_EQ(d.s.g_lPosition, 150);

    d.profile.failWrites = false;
    d.controller.setPosition(170);
    d.run(1000);
    EXPECT_EQ(d.runtime.messages().size(), 1);
    EXPECT_EQ(hb().PositionTF.caption(), "170");
}

TEST_F(PollTick, FailedSettingsWriteFromAClickIsShown) {
    d.profile.failWrites = true;
    hb().FastMode.toggle();
    EXPECT_EQ(d.runtime.messages(),
              QStringList{"VARNO DRAVO error: Cannot write the settings file: No space left on device"});
}

TEST_F(PollTick, LostPositionReplyKeepsTheOldPosition) {
    placeAt(100);
    slowPollTick();
    d.controller.setPosition(150);
    d.port.noReplyTo = ":RP";
    slowPollTick();
    EXPECT_EQ(d.runtime.messages(), QStringList{"VARNO DRAVO did not respond to get position"});
    EXPECT_TRUE(d.takeTranscript().contains("###"));
    EXPECT_EQ(d.s.g_lPosition, 100);
    EXPECT_EQ(hb().PositionTF.caption(), "100");
    EXPECT_EQ(d.profile.readValue(kDriverId, "Position"), "100");
    EXPECT_FALSE(d.s.g_bmoving);

    d.port.noReplyTo.clear();
    slowPollTick();
    EXPECT_EQ(d.s.g_lPosition, 150);
    EXPECT_EQ(hb().PositionTF.caption(), "150");
    EXPECT_EQ(d.profile.readValue(kDriverId, "Position"), "150");
}

// The refusal happens where no client call waits for it: the loop goes on.
TEST_F(PollTick, ATickWhoseClientMoveIsRefusedLeavesTheLoopRunning) {
    d.s.g_bAbsolute = false;
    d.s.g_lMaxInc = 10;
    const ClientMoves::Ticket ticket = d.moves.request(&d, 50);
    PollTimerTick(d.ctx);
    ASSERT_TRUE(d.moves.outcome(ticket));
    EXPECT_EQ(d.moves.outcome(ticket)->end, ClientMoves::End::Refused);
    EXPECT_FALSE(d.s.g_bmoving);
    EXPECT_TRUE(hb().timer.enabled());
    EXPECT_TRUE(moveCommands(d.takeTranscript()).isEmpty());
}

// Something run from a client move's pauses starts the poll timer early,
// as a setup flow does when it ends: the ticks it brings must leave the
// controller and the busy flag to the move.
TEST_F(PollTick, TickDueInsideAClientMoveLeavesTheControllerAlone) {
    d.s.g_bAbsolute = true;
    placeAt(0);
    d.takeTranscript();
    d.moves.request(&d, 2500);
    std::vector<bool> busyAfterNestedTick;
    const auto poll = hb().timer.onTimer;
    hb().timer.onTimer = [&] {
        poll();
        busyAfterNestedTick.push_back(d.s.g_bmoving);
    };
    d.runtime.post([&] { hb().timer.setEnabled(true); });
    PollTimerTick(d.ctx);
    hb().timer.onTimer = poll;

    EXPECT_GT(busyAfterNestedTick.size(), 100u);
    EXPECT_TRUE(std::all_of(busyAfterNestedTick.begin(), busyAfterNestedTick.end(), [](bool busy) { return busy; }));
    EXPECT_TRUE(trace().contains("Startup g_bmoving true!"));
    const QStringList t = d.takeTranscript();
    EXPECT_EQ(moveCommands(t), (QStringList{":F10999#", ":F10999#", ":F10502#"}));
    // Only the move's own status waits and chunks.
    EXPECT_TRUE(t.filter(QRegularExpression("^(?!:RP$|S$|:F)")).isEmpty()) << t.join(' ').toStdString();
    EXPECT_EQ(d.s.g_lPosition, 2500);
    EXPECT_FALSE(d.s.g_bmoving);
    EXPECT_TRUE(hb().timer.enabled());

    // The loop goes on with its own work.
    hb().timer.setEnabled(false);
    slowPollTick();
    EXPECT_TRUE(d.takeTranscript().contains(":RT"));
}

}  // namespace
