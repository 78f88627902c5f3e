// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/ClientMoves.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using End = ClientMoves::End;
using Client = ClientMoves::Client;

// Two clients of one driver, and the ends their moves were told.
struct Clients {
    TestDriver d;
    const int a = 0;
    const int b = 0;
    std::vector<std::pair<ClientMoves::Ticket, End>> told;
    Subscription listening = d.moves.onEnd(
        [this](const ClientMoves::Ticket& ticket, const ClientMoves::Outcome& o) { told.emplace_back(ticket, o.end); });
};

// A move that waits its turn ends at once, and its ticket says who ended it.
TEST(MoveTickets, AWaitingMoveEndsAtOnceWhenHaltedReplacedOrItsLinkGoes) {
    struct Case {
        const char* what;
        std::function<void(Clients&)> act;
        End end;
        bool byB;
    };
    const Case cases[] = {
        {"halted", [](Clients& c) { c.d.moves.halt(&c.b); }, End::Halted, true},
        {"replaced", [](Clients& c) { c.d.moves.request(&c.b, 200); }, End::Replaced, true},
        {"link lost", [](Clients& c) { c.d.moves.linkLost(); }, End::LinkLost, false},
    };
    for (const Case& c : cases) {
        Clients clients;
        clients.d.s.g_lPosition = 40;
        const ClientMoves::Ticket ticket = clients.d.moves.request(&clients.a, 100);
        EXPECT_EQ(clients.d.moves.outcome(ticket), std::nullopt) << c.what;
        c.act(clients);
        const auto outcome = clients.d.moves.outcome(ticket);
        ASSERT_TRUE(outcome) << c.what;
        EXPECT_EQ(outcome->end, c.end) << c.what;
        EXPECT_EQ(outcome->by, c.byB ? static_cast<Client>(&clients.b) : nullptr) << c.what;
        EXPECT_EQ(outcome->position, 40) << c.what;
        ASSERT_EQ(clients.told.size(), 1u) << c.what;
        EXPECT_EQ(clients.told[0].first, ticket) << c.what;
    }
}

// How the device side ends the running move, and what its ticket says.
TEST(MoveTickets, ARunningMoveEndsAsTheDeviceSaysWithWhoHaltedOrReplacedIt) {
    struct Case {
        const char* what;
        std::function<void(Clients&)> meanwhile;
        End ended;
        End told;
        bool byB;
    };
    const Case cases[] = {
        {"reached", [](Clients&) {}, End::Reached, End::Reached, false},
        {"halted", [](Clients& c) { c.d.moves.halt(&c.b); }, End::Halted, End::Halted, true},
        {"replaced", [](Clients& c) { c.d.moves.request(&c.b, 300); }, End::Replaced, End::Replaced, true},
        {"short", [](Clients&) {}, End::Short, End::Short, false},
        {"hand box", [](Clients& c) { c.d.moves.deviceMoveSent(MoveKind::HandBox); }, End::Short, End::HandBoxTookOver,
         false},
        {"compensation", [](Clients& c) { c.d.moves.deviceMoveSent(MoveKind::Compensation); }, End::Short,
         End::CompensationTookOver, false},
        {"reached all the same", [](Clients& c) { c.d.moves.deviceMoveSent(MoveKind::HandBox); }, End::Reached,
         End::Reached, false},
    };
    for (const Case& c : cases) {
        Clients clients;
        ClientMoves& moves = clients.d.moves;
        const ClientMoves::Ticket ticket = moves.request(&clients.a, 100);
        ASSERT_EQ(moves.take(), 100) << c.what;
        c.meanwhile(clients);
        clients.d.s.g_lPosition = 70;
        moves.finish(c.ended);
        const auto outcome = moves.outcome(ticket);
        ASSERT_TRUE(outcome) << c.what;
        EXPECT_EQ(outcome->end, c.told) << c.what;
        EXPECT_EQ(outcome->by, c.byB ? static_cast<Client>(&clients.b) : nullptr) << c.what;
        EXPECT_EQ(outcome->position, 70) << c.what;
        EXPECT_EQ(clients.told.back(), std::pair(ticket, c.told)) << c.what;
    }
}

// The original's fields follow the queue and the run; a halt reaches the
// motor once, and a newer request or the link's loss asks the run to stop.
TEST(MoveTickets, TheStateRecordFollowsTheQueueAndTheRun) {
    Clients clients;
    ClientMoves& moves = clients.d.moves;
    DriverState& s = clients.d.s;
    moves.request(&clients.a, 100);
    EXPECT_TRUE(s.g_bMovePending);
    EXPECT_EQ(s.g_lMoveTarget, 100);
    EXPECT_TRUE(moves.underWay());
    moves.take();
    EXPECT_FALSE(s.g_bMovePending);
    EXPECT_TRUE(s.g_bmoving);
    EXPECT_FALSE(moves.stopAsked());
    moves.halt(&clients.b);
    EXPECT_TRUE(moves.stopAsked());
    EXPECT_TRUE(moves.takeHalt());
    EXPECT_FALSE(moves.takeHalt());
    moves.request(&clients.b, 250);
    EXPECT_TRUE(moves.stopAsked());
    EXPECT_EQ(s.g_lMoveTarget, 250);
    moves.finish(End::Halted);
    EXPECT_FALSE(s.g_bmoving);
    EXPECT_TRUE(moves.underWay()) << "the newer request waits";
    EXPECT_EQ(moves.take(), 250);
    moves.linkLost();
    EXPECT_TRUE(moves.stopAsked());
    moves.finish(End::LinkLost);
    EXPECT_FALSE(moves.underWay());
    EXPECT_EQ(moves.take(), std::nullopt);
}

}  // namespace
