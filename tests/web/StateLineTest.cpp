// SPDX-License-Identifier: GPL-3.0-or-later
// What the pages' state line is told of the driver, on virtual time: a
// link asked for is Connecting until it is made or fails (with the
// failure's reason), and every kind of move is Moving until the motor has
// kept still.

#include "PageFixture.h"

#include "driver/Focuser.h"

namespace {

// A "state" message as the page's line reads it.
QString line(const QJsonObject& state) {
    if (state["connecting"].toBool()) return "connecting";
    if (!state["linked"].toBool()) return "not linked: " + state["failure"].toString();
    return state["moving"].toBool() ? "moving" : "linked";
}

QStringList lines(const FakePage& page, size_t from = 0) {
    QStringList seen;
    const auto states = page.of("state");
    for (size_t i = from; i < states.size(); ++i) seen << line(states[i]);
    return seen;
}

// A driver on a simulated Dravo2, not yet linked, its windows followed by
// the pages' hub; the poll timer runs.
class StateLine : public ::testing::Test {
protected:
    StateLine() : d(sim::Options{.model = sim::Model::Dravo2, .speed = 10}) {
        d.profile.preset("RegVer", "6.0.0");
        d.profile.preset("Position", "0");
        d.start();
        hub = std::make_unique<web::PageHub>(d.ctx);
        hub->follow(hb());
    }

    frmHandBoxT& hb() { return *d.windows.handBox; }

    // Ticks Connect on the page; the pages hear of the status at each wait
    // for the controller too, as the page server has them do.
    void tickConnect(FakePage& page) {
        for (int wait = 0; wait < 10; ++wait) d.runtime.clientInput.push_back([this] { hub->checkStatus(); });
        page.input("toggle", "ManualConnect");
        d.runtime.clientInput.clear();
        d.run(web::StatusWatch::kBusyCheckMs * 2);
    }

    TestDriver d;
    std::unique_ptr<web::PageHub> hub;
};

TEST_F(StateLine, ALinkAskedForIsConnectingUntilItIsMadeOrFailsWithTheReason) {
    FakePage page(*hub);
    EXPECT_EQ(lines(page), QStringList{"not linked: "}) << "a page is told at once";

    d.controller.setMuted(true);
    tickConnect(page);
    const QString failure = d.ctx.connection.failure;
    ASSERT_FALSE(failure.isEmpty());
    EXPECT_EQ(lines(page), (QStringList{"not linked: ", "connecting", "not linked: " + failure}));

    d.controller.setMuted(false);
    const size_t before = page.of("state").size();
    tickConnect(page);
    EXPECT_EQ(lines(page, before), (QStringList{"connecting", "linked"}));
}

TEST_F(StateLine, EveryKindOfMoveIsMovingUntilTheMotorHasKeptStill) {
    FakePage page(*hub);
    tickConnect(page);
    hb().ManStepSize.setText("50");
    Focuser client(d.ctx);
    client.setLink(true);
    struct Case {
        const char* move;
        std::function<void()> start;
    };
    const std::vector<Case> cases{
        {"Out clicked",
         [&] {
             page.input("press", "cmdOut");
             d.run(100);
             page.input("release", "cmdOut");
             page.input("click", "cmdOut");
         }},
        {"COut held",
         [&] {
             page.input("press", "ContOut");
             for (int held = 0; held < 1000; held += 150) {
                 d.run(150);
                 page.send({{"type", "beat"}});
             }
             page.input("release", "ContOut");
         }},
        {"a client's move", [&] { client.Move(d.s.g_lPosition + 300); }},
        // The controller runs it by itself: only the position read tells.
        {"a stored position's Goto", [&] { page.input("click", "GotoPosition0"); }},
    };
    for (const Case& c : cases) {
        d.run(web::StatusWatch::kStillMs + 1500);
        ASSERT_EQ(line(page.of("state").back()), "linked") << c.move << ": at rest before it";
        const size_t before = page.of("state").size();
        const qint32 from = d.s.g_lPosition;
        c.start();
        d.run(10000);
        EXPECT_NE(d.s.g_lPosition, from) << c.move << ": it moved";
        EXPECT_EQ(d.s.g_lPosition, d.controller.position()) << c.move;
        EXPECT_FALSE(d.controller.moving()) << c.move;
        EXPECT_EQ(lines(page, before), (QStringList{"moving", "linked"})) << c.move;
    }
}

}  // namespace
