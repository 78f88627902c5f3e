// SPDX-License-Identifier: GPL-3.0-or-later
#include "PollFixture.h"

namespace {

// Host compensation allowed, Delta T 1.0 and 20 steps per Delta T; the
// last correction was made at 10.0 degrees. The controller's probe gives
// the temperature of the next read tick.
class PollCompensation : public PollFixture {
protected:
    PollCompensation() {
        d.s.g_bAllowTempComp = d.s.g_bTempCompActive = d.s.g_bTempComp = true;
        d.s.g_dTempMax = 1.0;
        d.s.g_lTempSteps = 20;
        d.s.g_lBacklashComp = 15;
        placeAt(1000);
        compensatedAt(10.0);
    }
    void compensatedAt(double temperature) { d.s.g_dTemperature = d.s.g_dLastCompTemp = temperature; }
    // The moves the next read of this temperature brings.
    QStringList movesForReading(double celsius) {
        d.controller.setTemperature(celsius);
        d.takeTranscript();
        slowPollTick();
        return moveCommands(d.takeTranscript());
    }
};

TEST_F(PollCompensation, CorrectionIsARelativeMoveOfTheProportionalSteps) {
    d.s.g_bAbsolute = true;
    d.s.g_lLastCompDir = 1;  // a change of direction takes up no backlash unless asked to
    EXPECT_EQ(movesForReading(8.5), QStringList{":F00030#"});
    EXPECT_TRUE(trace().contains("Move: -30\r\n")) << trace().toStdString();
    EXPECT_TRUE(d.s.g_bAbsolute);
    EXPECT_DOUBLE_EQ(d.s.g_dLastCompTemp, 8.5);
    EXPECT_TRUE(movesForReading(8.5).isEmpty());
}

TEST_F(PollCompensation, DeltaTIsReachedAtEquality) {
    struct Case {
        double deltaT;
        double reading;
        QStringList moves;
    };
    const Case cases[] = {
        {1.0, 9.0, {":F00020#"}}, {1.0, 11.0, {":F10020#"}}, {1.0, 9.5, {}}, {0.0, 9.0, {}}, {-1.0, 9.0, {}},
    };
    for (const Case& c : cases) {
        untilIdle();
        compensatedAt(10.0);
        d.s.g_dTempMax = c.deltaT;
        EXPECT_EQ(movesForReading(c.reading), c.moves) << c.deltaT << " " << c.reading;
    }
}

TEST_F(PollCompensation, NoReadingNeverCorrects) {
    d.s.g_dTemperature = -99.9;
    d.takeTranscript();
    tick();
    tick();
    EXPECT_TRUE(moveCommands(d.takeTranscript()).isEmpty());
}

TEST_F(PollCompensation, DirectionChangeTakesUpBacklashFirst) {
    struct Case {
        bool reverse;
        qint32 lastCompDir;
        double reading;
        QStringList moves;
        qint32 lastCompDirAfter;
    };
    const Case cases[] = {
        {false, 1, 8.5, {":F10015#", ":F00015#", ":F00030#"}, 0},
        {false, 0, 11.5, {":F00015#", ":F10015#", ":F10030#"}, 1},
        {true, 1, 11.5, {":F10015#", ":F00015#", ":F00030#"}, 0},
        {true, 0, 8.5, {":F00015#", ":F10015#", ":F10030#"}, 1},
        {false, 0, 8.5, {":F00030#"}, 0},
    };
    d.s.g_bSynchronous = true;
    for (const Case& c : cases) {
        untilIdle();
        compensatedAt(10.0);
        d.s.g_bReverse = c.reverse;
        d.s.g_lLastCompDir = c.lastCompDir;
        EXPECT_EQ(movesForReading(c.reading), c.moves) << c.reverse << c.lastCompDir << " " << c.reading;
        EXPECT_EQ(d.s.g_lLastCompDir, c.lastCompDirAfter);
    }
}

}  // namespace
