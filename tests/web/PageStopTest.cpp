// SPDX-License-Identifier: GPL-3.0-or-later
// The person's Stop, on the page and on the desktop (Escape on the hand
// box), on virtual time: whatever moves stops as a client's Halt stops it,
// the controller is sent its stop, and the moving client reads a move that
// ended halted by the person, where the motor came to rest.

#include "PageFixture.h"

#include "driver/Focuser.h"

#include <QRegularExpression>

namespace {

using End = ClientMoves::End;

// The one-step move that stops the motor.
const QRegularExpression kStopCommand("^:F\\d\\d001#?$");

// An absolute focuser linked to a simulated Dravo2 with stored position 1 at 3000, at
// 0 now; a client linked; the poll timer runs and a page is open.
class PageStop : public ::testing::Test {
protected:
    PageStop() : d(sim::Options{.model = sim::Model::Dravo2, .speed = 10}) {
        d.profile.preset("RegVer", "6.0.0");
        d.profile.preset("Position", "0");
        d.profile.preset("Absolute", "True");
        d.start();
        hub = std::make_unique<web::PageHub>(d.ctx);
        hub->follow(hb());
        page = std::make_unique<FakePage>(*hub);
        page->input("toggle", "ManualConnect");
        d.run(6000);
        client.setLink(true);
        d.controller.setPosition(kSlot);
        d.run(1500);
        client.storeCurrent(0);
        d.controller.setPosition(0);
        d.run(1500);
        d.takeTranscript();
    }

    frmHandBoxT& hb() { return *d.windows.handBox; }
    // 500 ms into the move the person's Stop comes, during a wait for the
    // controller if one runs then (a client's move runs inside one tick),
    // else between ticks; the motor is at rest and read well after. A page
    // holding a button beats meanwhile.
    void stopAfterAWhile(const std::function<void()>& stop) {
        const qint64 at = d.runtime.nowMs() + 500;
        bool stopped = false;
        const auto stopOnce = [&] {
            if (stopped || d.runtime.nowMs() < at) return;
            EXPECT_TRUE(d.controller.moving());
            stopped = true;
            stop();
        };
        d.runtime.clientInput.assign(5000, stopOnce);
        for (int beat = 0; beat < 5; ++beat) {
            d.run(100);
            page->send({{"type", "beat"}});
        }
        d.runtime.clientInput.clear();
        stopOnce();
        d.run(2500);
    }

    // Host compensation, 900 steps a degree, finds the probe a degree
    // warmer than at its last move (an outward move); runs until the move has begun.
    void compensate() {
        d.s.g_bAllowTempComp = d.s.g_bTempCompActive = d.s.g_bTempComp = true;
        d.s.g_dTempMax = 1.0;
        d.s.g_lTempSteps = 900;
        d.s.g_dTemperature = d.s.g_dLastCompTemp = 20.0;
        d.controller.setTemperature(21.0);
        for (int waited = 0; waited < 30000 && !d.controller.moving(); waited += 10) d.run(10);
        d.s.g_bAllowTempComp = false;
    }

    static constexpr qint32 kSlot = 3000;
    TestDriver d;
    std::unique_ptr<web::PageHub> hub;
    std::unique_ptr<FakePage> page;
    Focuser client{d.ctx};
};

// Every kind of move, stopped from both views; the client reads it at rest
// where the controller is, far from where the move was going.
TEST_F(PageStop, StopsWhateverMovesFromThePageAndTheDesktop) {
    struct Case {
        const char* move;
        std::function<void()> start;
    };
    ClientMoves::Ticket ticket;
    const std::vector<Case> moves{
        {"a client's move", [&] { ticket = client.Move(kSlot); }},
        {"a stored position's Goto", [&] { page->input("click", "GotoPosition0"); }},
        {"Out held", [&] { page->input("press", "ContOut"); }},
        {"a compensation move", [&] { compensate(); }},
    };
    const std::vector<std::pair<const char*, std::function<void()>>> stops{
        {"the page's Stop",
         [&] {
             page->send({{"type", "stop"}});
         }},
        {"Escape on the hand box", [&] { hb().onEscapeKey(); }},
    };
    for (const auto& [view, stop] : stops) {
        for (const Case& c : moves) {
            const QString what = QString("%1, %2").arg(c.move, view);
            d.controller.setPosition(0);
            d.run(1500);
            d.takeTranscript();
            ticket = {};
            c.start();
            stopAfterAWhile(stop);
            const QStringList sent = d.takeTranscript();
            // A held button moves a few steps a tick: letting go is its stop.
            if (c.move != moves[2].move) {
                EXPECT_FALSE(sent.filter(kStopCommand).isEmpty())
                    << qPrintable(what) << ": " << qPrintable(sent.join(' '));
            }
            EXPECT_FALSE(d.controller.moving()) << qPrintable(what);
            EXPECT_GT(d.controller.position(), 0) << qPrintable(what);
            EXPECT_LT(d.controller.position(), kSlot / 2) << qPrintable(what);
            EXPECT_FALSE(client.IsMoving()) << qPrintable(what);
            EXPECT_EQ(client.Position(), d.controller.position()) << qPrintable(what);
            if (!ticket) continue;
            const auto outcome = d.ctx.moves().outcome(ticket);
            ASSERT_TRUE(outcome) << qPrintable(what);
            EXPECT_EQ(outcome->end, End::Halted) << qPrintable(what);
            EXPECT_EQ(outcome->by, ClientMoves::person()) << qPrintable(what);
            EXPECT_EQ(outcome->position, d.controller.position()) << qPrintable(what);
        }
    }
}

// At rest a Stop moves nothing: a one-step move would only shift the focus.
TEST_F(PageStop, AtRestSendsNoMove) {
    ASSERT_TRUE(client.Link());
    page->send({{"type", "stop"}});
    hb().onEscapeKey();
    d.run(500);
    EXPECT_EQ(TestDriver::moveCommands(d.takeTranscript()), QStringList{});
    EXPECT_EQ(d.controller.position(), 0);
}

}  // namespace
