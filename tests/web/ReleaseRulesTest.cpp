// A held continuous button lets go when its page goes away in any of the
// ways a phone does: its connection closes, it goes hidden, or it falls
// silent for the heartbeat's time. Virtual time; the poll loop runs.

#include "PageFixture.h"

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
        {"page hidden", [](FakePage& page) { page.send({{"type", "hidden"}}); }, 0},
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

// One mouse: the newest press holds, and only its page's going lets go.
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

// Holding nothing, a page need not be heard from: it keeps its place.
TEST_F(ReleaseRules, AnIdlePageSendsNothingAndStaysOpen) {
    FakePage page(*hub);
    const size_t before = page.received.size();
    d.run(5000);
    EXPECT_EQ(hub->openPages(), 1);
    EXPECT_EQ(page.received.size(), before) << "nothing changed, so nothing was sent";
}

}  // namespace
