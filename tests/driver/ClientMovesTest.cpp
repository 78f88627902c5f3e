// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClientFixture.h"

#include <optional>

namespace {

// Client moves in absolute mode from position 0, carried out by the poll loop.
class ClientMoves : public ClientFixture {
protected:
    ClientMoves() { d.s.g_bAbsolute = true; }
};

// A client polls IsMoving and then reads the position it arrived at.
TEST_F(ClientMoves, IsMovingUntilThePositionIsFinal) {
    struct Case {
        qint32 target;
        QStringList moves;
    };
    const Case cases[] = {
        {2500, {":F10999#", ":F10999#", ":F10502#"}},
        {2501, {":F10001#"}},
        {1234, {":F00999#", ":F00268#"}},
    };
    for (const Case& c : cases) {
        std::optional<qint32> positionWhenStill;
        int movingAnswers = 0;
        PollingClient poller(d.runtime, 7, [&] {
            if (positionWhenStill) return;
            if (f().IsMoving())
                ++movingAnswers;
            else
                positionWhenStill = f().Position();
        });
        f().Move(c.target);
        EXPECT_TRUE(f().IsMoving());
        d.run(20000);
        ASSERT_TRUE(positionWhenStill) << c.target;
        EXPECT_EQ(*positionWhenStill, c.target);
        EXPECT_GT(movingAnswers, 0) << c.target;
        EXPECT_EQ(moveCommands(d.takeTranscript()), c.moves) << c.target;
        EXPECT_EQ(d.controller.position(), c.target);
    }
}

TEST_F(ClientMoves, TargetIsKeptWithinTheRange) {
    for (const auto& [asked, queued] : {std::pair{-100, 0}, std::pair{40000, 36000}, std::pair{700, 700}}) {
        f().Move(asked);
        EXPECT_EQ(d.s.g_lMoveTarget, queued) << asked;
        EXPECT_TRUE(f().IsMoving());
        f().Halt();
    }
}

TEST_F(ClientMoves, RelativeMoveBeyondMaxIncrementIsRefusedAtTheCall) {
    d.s.g_bAbsolute = false;
    EXPECT_EQ(thrown([&] { f().Move(-1000); }), (DriverError{0x80040405, "Move: The property value is out of range"}));
    EXPECT_FALSE(f().IsMoving());
    f().Move(999);
    untilStill();
    EXPECT_EQ(moveCommands(d.takeTranscript()), QStringList{":F10999#"});
}

TEST_F(ClientMoves, MoveWhileHostCompensationRunsIsCarriedOut) {
    d.s.g_bAllowTempComp = true;
    EXPECT_EQ(thrown([&] { f().Move(500); }), std::nullopt);
    EXPECT_TRUE(f().IsMoving());
    untilStill();
    EXPECT_EQ(d.controller.position(), 500);
}

TEST_F(ClientMoves, MoveThePollLoopRefusesReachesItsClientOnce) {
    Focuser other(d.ctx);
    other.setLink(true);
    d.s.g_bAbsolute = false;
    f().Move(50);
    d.s.g_lMaxInc = 10;  // lowered before the poll loop took the move
    d.run(100);
    d.s.g_bAbsolute = true;
    EXPECT_EQ(thrown([&] { other.Position(); }), std::nullopt);
    EXPECT_EQ(thrown([&] { f().Position(); }), (DriverError{0x80040405, "Move: The property value is out of range"}));
    EXPECT_EQ(thrown([&] { f().Position(); }), std::nullopt);
    EXPECT_FALSE(f().IsMoving());
    EXPECT_TRUE(moveCommands(d.takeTranscript()).isEmpty());
}

TEST_F(ClientMoves, NewTargetDuringAMoveReplacesTheChunksNotYetSent) {
    f().Move(2500);
    bool retargeted = false;
    PollingClient poller(d.runtime, 50, [&] {
        if (retargeted || !d.controller.moving()) return;
        retargeted = true;
        f().Move(100);
    });
    d.run(30000);
    ASSERT_TRUE(retargeted);
    EXPECT_EQ(moveCommands(d.takeTranscript()), (QStringList{":F10999#", ":F00899#"}));
    EXPECT_EQ(d.controller.position(), 100);
    EXPECT_EQ(f().Position(), 100);
    EXPECT_FALSE(f().IsMoving());
}

TEST_F(ClientMoves, HaltStopsARunningMoveAtOnce) {
    f().Move(2500);
    std::optional<qint32> haltedAt;
    PollingClient poller(d.runtime, 50, [&] {
        if (haltedAt || d.controller.position() < 300) return;
        haltedAt = d.controller.position();
        f().Halt();
    });
    d.run(30000);
    ASSERT_TRUE(haltedAt);
    EXPECT_EQ(moveCommands(d.takeTranscript()), (QStringList{":F10999#", ":F10001#"}));
    EXPECT_FALSE(d.controller.moving());
    EXPECT_LE(d.controller.position() - *haltedAt, 20);
    EXPECT_EQ(f().Position(), d.controller.position());
    EXPECT_FALSE(f().IsMoving());
}

TEST_F(ClientMoves, HaltWithNoMoveRunningSendsNothing) {
    for (bool queued : {true, false}) {
        if (queued) f().Move(500);
        f().Halt();
        EXPECT_FALSE(f().IsMoving()) << queued;
        d.run(1000);
        EXPECT_TRUE(moveCommands(d.takeTranscript()).isEmpty()) << queued;
        EXPECT_EQ(d.controller.position(), 0);
    }
}

}  // namespace
