// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClientFixture.h"

namespace {

// Host compensation allowed with Delta T 0.5 and 10 steps per Delta T,
// the last correction made at 20.0 degrees, the focuser at 5000 and
// backlash 30. The poll timer is stopped, so only the client's call moves.
class HostTempComp : public ClientFixture {
protected:
    HostTempComp() {
        hb().timer.setEnabled(false);
        traffic().chkTemp.setChecked(true);
        d.s.g_bAllowTempComp = d.s.g_bTempCompActive = d.s.g_bTempComp = true;
        d.s.g_dTempMax = 0.5;
        d.s.g_lTempSteps = 10;
        d.s.g_lBacklashComp = 30;
        d.s.g_bAbsolute = true;
        at(5000, 20.0);
    }
    void at(qint32 position, double lastCompTemp) {
        while (d.controller.moving()) d.runtime.run(10);
        d.controller.setPosition(position);
        d.s.g_lPosition = position;
        d.s.g_dTemperature = d.s.g_dLastCompTemp = lastCompTemp;
        traffic().cmdClear.click();
        d.takeTranscript();
    }
    // The moves one correction for this temperature makes.
    QStringList correctFor(double temperature) {
        d.s.g_dTemperature = temperature;
        f().do_tempcomp();
        return moveCommands(d.takeTranscript());
    }
    QStringList tempLines() { return trace().split("\r\n").filter(QRegularExpression("^Temp|^Timer")); }
    qint32 restingPosition() {
        while (d.controller.moving()) d.runtime.run(10);
        return d.controller.position();
    }
};

TEST_F(HostTempComp, SwitchedOffOnlyTracesAndShows) {
    d.s.g_bAllowTempComp = false;
    EXPECT_TRUE(correctFor(21.2).isEmpty());
    EXPECT_EQ(trace(), "Temperture API do_tempcomp:  lastcomp= 20.0 avg= 21.2\r\n");
    EXPECT_EQ(hb().TempTF.caption(), "21.2");
}

TEST_F(HostTempComp, ChangeMustExceedAPositiveDeltaT) {
    struct Case {
        double deltaT;
        double temperature;
        const char* shown;
    };
    for (const Case& c :
         {Case{0.5, 20.5, "20.5"}, Case{0.0, 21.2, "21.2"}, Case{-1.0, 21.2, "21.2"}, Case{0.5, -99.9, "--.-"}}) {
        at(5000, 20.0);
        d.s.g_dTempMax = c.deltaT;
        EXPECT_TRUE(correctFor(c.temperature).isEmpty()) << c.deltaT << " " << c.temperature;
        EXPECT_DOUBLE_EQ(d.s.g_dLastCompTemp, 20.0);
        EXPECT_EQ(hb().TempTF.caption(), c.shown);
    }
}

TEST_F(HostTempComp, WarmingMovesOutByTheProportionalStepsWithoutALink) {
    f().setLink(false);
    for (bool absolute : {true, false}) {
        at(5000, 20.0);
        d.s.g_bAbsolute = absolute;
        EXPECT_EQ(correctFor(21.2), QStringList{":F10024#"}) << absolute;
        EXPECT_DOUBLE_EQ(d.s.g_dLastCompTemp, 21.2);
        EXPECT_EQ(tempLines().last(), "Timer Temp Comp final move to 5024 inc = 24");
        EXPECT_EQ(restingPosition(), 5024);
    }
}

TEST_F(HostTempComp, BacklashIsTakenUpFromTheChosenSide) {
    struct Case {
        bool absolute;
        bool backlashIn;
        bool active;
        double temperature;
        QStringList moves;
        qint32 end;
    };
    const Case cases[] = {
        {true, false, true, 21.2, {":F10054#", ":F00030#"}, 5024},
        {false, false, true, 21.2, {":F10030#", ":F00006#"}, 5024},
        {true, true, true, 21.2, {":F10024#"}, 5024},
        {true, true, true, 19.2, {":F00046#", ":F10030#"}, 4984},
        {false, true, true, 19.2, {":F00030#", ":F10014#"}, 4984},
        {true, false, false, 21.2, {":F10024#"}, 5024},
    };
    d.s.g_bSynchronous = true;
    for (const Case& c : cases) {
        at(5000, 20.0);
        d.s.g_bAbsolute = c.absolute;
        d.s.g_bBacklashDir = c.backlashIn;
        d.s.g_bTempCompActive = c.active;
        EXPECT_EQ(correctFor(c.temperature), c.moves) << c.absolute << c.backlashIn << c.active << " " << c.temperature;
        EXPECT_EQ(restingPosition(), c.end);
    }
    // With the backlash move left out, its line still tells where it would have gone.
    EXPECT_TRUE(tempLines().contains("Temperture Compensation backlash endpoint = 5024 inc = 30 Forward to = 5054"));
}

TEST_F(HostTempComp, CoolingCorrectionTracesEachStep) {
    d.s.g_bSynchronous = d.s.g_bBacklashDir = true;
    correctFor(19.2);
    EXPECT_EQ(tempLines(), (QStringList{
                               "Temperture API do_tempcomp:  lastcomp= 20.0 avg= 19.2",
                               "Temperture should comp, Index = 1 lastcomptemp= 20 currentavg= 19.2 "
                               "Max temp for change= 0.5",
                               "Timer Temp >DeltaT 1 lastcomp= 20 avg= 19.2 Max Delta = 0.5",
                               "Temperture Compensation backlash endpoint=4984 inc = 30 Backup up to = 4954",
                               "Timer Temp Comp final move to 4984 inc = -16",
                           }));
}

TEST_F(HostTempComp, HalfwayEndPointGoesToTheEvenNeighbour) {
    d.s.g_lTempSteps = 1;  // 0.75 degrees warmer: 1.5 steps
    for (const auto& [from, move] : {std::pair{22, ":F10002#"}, std::pair{23, ":F10001#"}}) {
        at(from, 20.0);
        EXPECT_EQ(correctFor(20.75), QStringList{move}) << from;
        EXPECT_EQ(restingPosition(), 24);
    }
}

}  // namespace
