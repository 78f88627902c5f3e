// SPDX-License-Identifier: GPL-3.0-or-later
// Backlash as libindi focusers offer it: with it on, a client move from
// the other side than the set one goes past its target and comes back, so
// every move ends from one side; the client sees one move.

#include "indi/IndiHarness.h"

#include "driver/Focuser.h"

#include <QRegularExpression>

using namespace indi::property;

namespace {

QStringList movesOf(const QStringList& transcript) {
    return transcript.filter(QRegularExpression("^:F"));
}

}  // namespace

TEST(IndiBacklash, AMoveFromTheOtherSideOvershootsAndComesBackAsOneMove) {
    IndiHarness t;
    t.connect();
    t.newSwitch(kBacklashToggle, kReverseOn);
    t.newNumber(kBacklashSteps, kBacklashElement, "100");
    EXPECT_EQ(t.d.profile.readValue("VARNO_DRAVO.Focuser", "Backlash", "Moves"), "True");
    EXPECT_EQ(t.d.profile.readValue("VARNO_DRAVO.Focuser", "BacklashSteps", "Moves"), "100");
    t.newNumber(kAbsolutePosition, kAbsoluteElement, "2000");
    t.untilStill();
    t.take();
    t.d.takeTranscript();

    t.newNumber(kAbsolutePosition, kAbsoluteElement, "1500");
    t.untilStill();
    EXPECT_EQ(movesOf(t.d.takeTranscript()), (QStringList{":F00600#", ":F10100#"})) << "inward: past and back";
    EXPECT_EQ(t.d.controller.position(), 1500);
    QStringList states;
    for (const SentElement& e : IndiHarness::about(t.take(), kAbsolutePosition)) states << e.state();
    states.removeDuplicates();
    EXPECT_EQ(states, (QStringList{"Busy", "Ok"}));

    t.newNumber(kAbsolutePosition, kAbsoluteElement, "1800");
    t.untilStill();
    EXPECT_EQ(movesOf(t.d.takeTranscript()), QStringList{":F10300#"}) << "outward: from the set side already";
    EXPECT_EQ(t.d.controller.position(), 1800);
}

// Off by default; on, it applies to an Alpaca client's move too, not to
// the hand box's buttons.
TEST(IndiBacklash, OffByDefaultAndForEveryClientsMoveOnly) {
    IndiHarness t;
    t.connect();
    Focuser other(t.d.ctx);
    other.setLink(true);
    other.Move(2000);
    t.untilStill();
    t.d.takeTranscript();
    other.Move(1500);
    t.untilStill();
    EXPECT_EQ(movesOf(t.d.takeTranscript()), QStringList{":F00500#"}) << "off";

    t.newNumber(kBacklashSteps, kBacklashElement, "50");
    t.newSwitch(kBacklashToggle, kReverseOn);
    other.Move(1000);
    t.untilStill();
    EXPECT_EQ(movesOf(t.d.takeTranscript()), (QStringList{":F00550#", ":F10050#"})) << "an Alpaca client's move";

    t.d.windows.handBox->cmdIn.press();
    t.run(300);
    t.d.windows.handBox->cmdIn.release();
    t.untilStill();
    for (const QString& move : movesOf(t.d.takeTranscript()))
        EXPECT_TRUE(move.startsWith(":F0")) << "the hand box's step went outward: " << qPrintable(move);
}
