// SPDX-License-Identifier: GPL-3.0-or-later
// A held continuous button lets go when its page goes away in any of the
// ways a phone does: its connection closes, it goes hidden, or it falls
// silent for the heartbeat's time. Virtual time; the poll loop runs.

#include "PageFixture.h"

#include "driver/Focuser.h"

namespace {

using ReleaseRules = PageFixture;

// Holds COut from a page, beating as the page does, for ms.
void holdFor(TestDriver& d, FakePage& page, int ms) {
    for (int held = 0; held < ms; held += 150) {
        d.run(150);
        page.send({{"type", "beat"}});
    }
}

TEST_F(ReleaseRules, AHeldButtonMovesWhileItsPageBeatsAndStopsWhenThePageGoes) {
    struct Case {
        const char* how;
        std::function<void(FakePage&)> goAway;
        int quietMs;  // what the page takes to be let go of, ms
    };
    const std::vector<Case> cases{
        {"connection closed", [&](FakePage& page) { hub->close(page.id); }, 0},
        {"page hidden",
         [](FakePage& page) {
             page.send({{"type", "hidden"}});
         },
         0},
        {"page silent", [](FakePage&) {}, web::PageHub::kHeartbeatMs + web::PageHub::kCheckMs},
    };
    for (const Case& c : cases) {
        FakePage page(*hub);
        page.input("press", "ContOut");
        holdFor(d, page, 1000);
        const QStringList whileHeld = moves();
        EXPECT_GE(whileHeld.size(), 5) << c.how << ": the move goes on while the page beats";
        c.goAway(page);
        d.run(c.quietMs + 100);
        EXPECT_EQ(hb().BtnState1(), 0) << c.how;
        moves();
        d.run(1000);
        EXPECT_TRUE(moves().isEmpty()) << c.how << ": no move after the page went";
        d.run(1000);
        ASSERT_FALSE(d.controller.moving()) << c.how;
    }
}

TEST_F(ReleaseRules, ASilentPageIsLetGoOfOnlyAfterTheHeartbeatsTime) {
    FakePage page(*hub);
    page.input("press", "ContOut");
    d.run(web::PageHub::kHeartbeatMs - 100);
    EXPECT_EQ(hb().BtnState1(), 1) << "still held just before the heartbeat's time";
    d.run(100 + web::PageHub::kCheckMs);
    EXPECT_EQ(hb().BtnState1(), 0);
}

// Each page's hold keeps its own watch, whichever page pressed last: the
// holding page falling silent lets go of its button unless another page's
// press holds the hand box now.
TEST_F(ReleaseRules, EveryHoldKeepsItsOwnWatchWhicheverPagePressedLast) {
    struct Case {
        const char* what;
        const char* otherButton;
        bool otherHolds;  // the other page holds its button on, beating
    };
    const std::vector<Case> cases{
        {"a button that moves nothing, pressed and let go", "cmdTraffic", false},
        {"In, clicked", "cmdIn", false},
        {"CIn, held on", "ContIN", true},
    };
    for (const Case& c : cases) {
        FakePage holding(*hub), other(*hub);
        holding.input("press", "ContOut");
        holdFor(d, holding, 500);
        other.input("press", c.otherButton);
        if (!c.otherHolds) {
            d.run(150);
            other.input("release", c.otherButton);
        }
        holdFor(d, other, web::PageHub::kHeartbeatMs + web::PageHub::kCheckMs + 200);
        EXPECT_EQ(hb().BtnState1(), c.otherHolds ? 1 : 0) << c.what;
        EXPECT_FALSE(hub->holds(holding.id)) << c.what << ": the silent page still holds";
        if (c.otherHolds) other.input("release", c.otherButton);
        d.run(2000);
        moves();
        d.run(1000);
        EXPECT_TRUE(moves().isEmpty()) << c.what << ": the motor runs on";
        hub->close(holding.id);
        hub->close(other.id);
    }
}

// A press of the button another page holds ends that hold at once: the
// other page's going no longer lets go of it.
TEST_F(ReleaseRules, APressOfAButtonAnotherPageHoldsEndsThatHold) {
    FakePage first(*hub), second(*hub);
    first.input("press", "ContOut");
    d.run(100);
    second.input("press", "ContOut");
    EXPECT_FALSE(hub->holds(first.id));
    EXPECT_TRUE(hub->holds(second.id));
    hub->close(first.id);
    d.run(100);
    EXPECT_EQ(hb().BtnState1(), 1) << "the second page's press still holds";
    second.input("release", "ContOut");
    EXPECT_EQ(hb().BtnState1(), 0);
}

// Another page's press of another button holds the hand box now: the
// first page's going lets go of nothing the second holds.
TEST_F(ReleaseRules, APageThatWasOvertakenByAnothersPressReleasesNothingWhenItGoes) {
    FakePage first(*hub), second(*hub);
    first.input("press", "ContOut");
    d.run(100);
    second.input("press", "ContIN");
    d.run(100);
    hub->close(first.id);
    d.run(100);
    EXPECT_EQ(hb().BtnState1(), 1) << "the second page's press still holds";
    second.input("release", "ContIN");
    EXPECT_EQ(hb().BtnState1(), 0);
}

// A client's halt lets go of a button held on a page or on the desktop, and
// the motor stays at rest while the button is still held down.
TEST_F(ReleaseRules, AClientsHaltLetsGoOfAHeldButtonForGood) {
    Focuser client(d.ctx);
    client.setLink(true);
    struct Case {
        const char* where;
        std::function<void()> press;
    };
    FakePage page(*hub);
    const std::vector<Case> cases{
        {"a page", [&] { page.input("press", "ContOut"); }},
        {"the desktop", [&] { hb().ContOut.press(); }},
    };
    for (const Case& c : cases) {
        c.press();
        holdFor(d, page, 1000);
        ASSERT_FALSE(moves().isEmpty()) << c.where;
        client.Halt();
        EXPECT_EQ(hb().BtnState1(), 0) << c.where;
        holdFor(d, page, 1000);
        moves();
        holdFor(d, page, 1000);
        EXPECT_TRUE(moves().isEmpty()) << c.where << ": the motor ran again while the button was held";
    }
}

// Holding nothing, a page need not be heard from: it keeps its place.
TEST_F(ReleaseRules, AnIdlePageSendsNothingAndStaysOpen) {
    FakePage page(*hub);
    const size_t before = page.received.size();
    d.run(5000);
    EXPECT_EQ(hub->openPages(), 1);
    EXPECT_EQ(page.received.size(), before) << "nothing changed, so nothing was sent";
}

}  // namespace
