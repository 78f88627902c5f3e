// SPDX-License-Identifier: GPL-3.0-or-later
// A move this device did not ask for shows on its position property all
// the same: Busy while the motor runs, Ok once it is at rest, so a client
// starts no move of its own into it.

#include "indi/IndiHarness.h"

#include "driver/Focuser.h"

#include <functional>

using namespace indi::property;

TEST(IndiOtherMoves, AnyMoveShowsBusyOnThePositionUntilTheMotorRests) {
    struct Case {
        const char* what;
        bool absolute;
        std::function<void(IndiHarness&, Focuser&)> start;
        QString property;
    };
    const Case cases[] = {
        {"another client's move", true, [](IndiHarness&, Focuser& other) { other.Move(6000); }, kAbsolutePosition},
        {"another client's move, relative", false, [](IndiHarness&, Focuser& other) { other.Move(900); },
         kRelativePosition},
        {"a stored position's goto", true, [](IndiHarness& t, Focuser&) { t.newSwitch(kPresetGoto, "Preset 1"); },
         kAbsolutePosition},
        {"a hand-box step", true,
         [](IndiHarness& t, Focuser&) {
             t.d.windows.handBox->cmdOut.press();
             t.run(300);
             t.d.windows.handBox->cmdOut.release();
         },
         kAbsolutePosition},
    };
    for (const Case& c : cases) {
        IndiHarness t(c.absolute, {.model = sim::Model::Dravo2, .speed = IndiHarness::kFastMotor});
        t.connect();
        Focuser other(t.d.ctx);
        other.setLink(true);
        // Away from stored position 1, at 0: where the motor goes from was a move of its own.
        other.Move(c.absolute ? 3000 : 500);
        t.untilStill();
        t.run(3000);
        t.take();
        c.start(t, other);
        t.untilStill();
        t.run(3000);
        QStringList states;
        for (const SentElement& e : IndiHarness::about(t.take(), c.property)) states << e.state();
        ASSERT_FALSE(states.empty()) << c.what;
        EXPECT_TRUE(states.contains("Busy")) << c.what << ": " << qPrintable(states.join(' '));
        EXPECT_EQ(states.back(), "Ok") << c.what << ": " << qPrintable(states.join(' '));
    }
}
