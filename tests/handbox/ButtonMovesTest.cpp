// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PollFixture.h"

namespace {

// The hand box's move buttons turned into moves by the poll loop, with a
// step size of 30 from position 100.
class ButtonMoves : public PollFixture {
protected:
    ButtonMoves() {
        hb().ManStepSize.setText("30");
        placeAt(100);
        d.takeTranscript();
    }
};

TEST_F(ButtonMoves, InMovesFromTheSecondTickAfterThePress) {
    struct Case {
        int ticksHeld;
        QStringList moves;
    };
    for (const Case& c : {Case{1, {}}, Case{2, {":F00030#"}}}) {
        placeAt(100);
        d.takeTranscript();
        hb().cmdIn.press();
        for (int i = 0; i < c.ticksHeld; ++i) tick();
        hb().cmdIn.release();
        tick();
        tick();
        EXPECT_EQ(moveCommands(d.takeTranscript()), c.moves) << c.ticksHeld;
    }
}

TEST_F(ButtonMoves, InAsksForAPositionOrAStepCountByMode) {
    struct Case {
        bool absolute;
        const char* traced;
    };
    for (const Case& c : {Case{true, "Move: 70\r\ndelta move1: -30"}, Case{false, "Move: -30\r\ndelta move1: -30"}}) {
        placeAt(100);
        d.s.g_bAbsolute = c.absolute;
        d.windows.trafficWindow()->cmdClear.click();
        d.takeTranscript();
        hb().cmdIn.press();
        tick();
        tick();
        hb().cmdIn.release();
        EXPECT_EQ(moveCommands(d.takeTranscript()), QStringList{":F00030#"}) << c.traced;
        EXPECT_TRUE(trace().contains(c.traced)) << trace().toStdString();
        EXPECT_EQ(d.s.g_lPosition, 70) << c.traced;
    }
}

TEST_F(ButtonMoves, HoldingInOrOutMakesExactlyOneMove) {
    struct Case {
        ui::Button* button;
        const char* move;
    };
    for (const Case& c : {Case{&hb().cmdIn, ":F00030#"}, Case{&hb().cmdOut, ":F10030#"}}) {
        placeAt(100);
        d.takeTranscript();
        hb().timer.setEnabled(true);
        c.button->press();
        d.run(2000);
        c.button->release();
        d.run(500);
        hb().timer.setEnabled(false);
        EXPECT_EQ(moveCommands(d.takeTranscript()), QStringList{c.move});
    }
}

TEST_F(ButtonMoves, HeldContinuousOutMovesBackToBackUntilReleased) {
    hb().ManStepSize.setText("10");
    placeAt(0);
    d.takeTranscript();
    hb().timer.setEnabled(true);
    hb().ContOut.press();
    d.run(1000);
    hb().ContOut.release();
    const QStringList whileHeld = moveCommands(d.takeTranscript());
    d.run(1000);
    EXPECT_TRUE(moveCommands(d.takeTranscript()).isEmpty());

    const auto moves = whileHeld.count(":F10010#");
    EXPECT_GE(moves, 5);
    EXPECT_EQ(whileHeld.size(), moves);
    // A move sent before the one before it had finished would cut it short.
    untilIdle();
    EXPECT_EQ(d.controller.position(), 10 * moves);
}

}  // namespace
