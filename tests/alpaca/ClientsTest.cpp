// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlpacaHarness.h"

#include "alpaca/ClientRegistry.h"
#include "handbox/HandBox.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using alpaca::ClientRegistry;

// A process a client started: the hand box lives as long as Focuser objects do.
class ClientStartedProcess : public AlpacaHarness, public ::testing::Test {
protected:
    ClientStartedProcess() { d.start(false); }
    void request(int clientId) { ASSERT_EQ(errorNumber(get("name", client(clientId))), 0); }
    bool driverRunning() const { return !d.windows.handBox->unloadedAlready(); }
};

TEST_F(ClientStartedProcess, EachClientIdIsOneFocuser) {
    for (const int id : {1, 2, 1, 2, 1}) request(id);
    EXPECT_EQ(d.s.g_iUserCount, 2);
    EXPECT_EQ(handler.clients().count(), 2);
    request(0);  // no ClientID at all is client 0
    EXPECT_EQ(handler.clients().count(), 3);
    EXPECT_TRUE(handler.clients().contains(0));
}

// Each client has its own link; unlinking keeps the object, which only
// going quiet releases, and the driver ends with the last object.
TEST_F(ClientStartedProcess, DisconnectKeepsTheObjectAndTheLastReleaseEndsTheDriver) {
    link(1);
    link(2);
    ASSERT_EQ(errorNumber(put("disconnect", client(2))), 0);
    EXPECT_EQ(d.s.g_iUserCount, 2);
    EXPECT_TRUE(handler.clients().contains(2));
    EXPECT_EQ(value(get("connected", client(2))), false);
    EXPECT_EQ(value(get("connected", client(1))), true);
    EXPECT_EQ(errorNumber(get("position", client(2))), 0x407);

    link(2);  // again, with the same object
    EXPECT_EQ(d.s.g_iUserCount, 2);
    ASSERT_EQ(errorNumber(put("connected", {{"Connected", "False"}, {"ClientID", "1"}})), 0);
    ASSERT_EQ(errorNumber(put("disconnect", client(2))), 0);
    EXPECT_FALSE(d.s.g_bLinked);
    EXPECT_TRUE(driverRunning());

    d.run(ClientRegistry::kUnlinkedIdleReleaseMs);
    handler.releaseIdleClients();
    EXPECT_EQ(handler.clients().count(), 0);
    EXPECT_FALSE(driverRunning());
}

TEST_F(ClientStartedProcess, SilentClientsAreReleasedAfterTheirIdleTime) {
    link(1);
    request(2);  // reads, never links
    const qint64 start = d.runtime.nowMs();
    d.runtime.advanceTo(start + ClientRegistry::kUnlinkedIdleReleaseMs - 1);
    handler.releaseIdleClients();
    EXPECT_TRUE(handler.clients().contains(2));
    d.runtime.advanceTo(start + ClientRegistry::kUnlinkedIdleReleaseMs);
    handler.releaseIdleClients();
    EXPECT_FALSE(handler.clients().contains(2));
    EXPECT_EQ(value(get("connected", client(1))), true);
    const qint64 lastRequest = d.runtime.nowMs();
    EXPECT_EQ(d.s.g_iUserCount, 1);

    d.runtime.advanceTo(lastRequest + ClientRegistry::kIdleReleaseMs - 1);
    handler.releaseIdleClients();
    EXPECT_TRUE(driverRunning());
    d.runtime.advanceTo(lastRequest + ClientRegistry::kIdleReleaseMs);
    handler.releaseIdleClients();
    EXPECT_EQ(handler.clients().count(), 0);
    EXPECT_FALSE(driverRunning());
}

class UserStartedProcess : public AlpacaHarness, public ::testing::Test {
protected:
    UserStartedProcess() { d.start(true); }
};

// A second client linking while the first client's connection runs is
// answered once that attempt has ended, with its outcome; every client
// reads connecting meanwhile.
TEST_F(UserStartedProcess, SecondLinkDuringAConnectionGetsThatConnectionsOutcome) {
    for (const bool fails : {false, true}) {
        d.port.noReplyTo = fails ? ":RP" : "";
        std::optional<alpaca::Reply> second;
        bool others = false;
        PollingClient other(d.runtime, 50);
        other.start([&] {
            if (!d.ctx.connection.running) return true;
            others = value(get("connecting", client(3))) == true;
            handler.serve({"PUT",
                           "/api/v1/focuser/0/connected",
                           {},
                           {{"Connected", "True"}, {"ClientID", "2"}, {"ClientTransactionID", "7"}}},
                          [&](const alpaca::Reply& reply) { second = reply; });
            EXPECT_FALSE(second) << "answered while the attempt runs";
            return false;
        });
        const int first = errorNumber(put("connected", {{"Connected", "True"}, {"ClientID", "1"}}));
        d.run(100);
        ASSERT_TRUE(second) << fails;
        EXPECT_TRUE(others);
        EXPECT_EQ(json(*second)["ClientTransactionID"], 7);
        EXPECT_EQ(errorNumber(*second), first) << fails;
        EXPECT_EQ(value(get("connected", client(2))), !fails);
        if (fails) {
            EXPECT_EQ(errorMessage(*second),
                      "VARNO DRAVO did not respond to RP command on Comm Port = 2 Disconnecting: "
                      "simulated controller did not answer RP");
        }
        put("disconnect", client(1));
        put("disconnect", client(2));
        d.port.setConnected(false);
    }
}

TEST_F(UserStartedProcess, ClientsAreNotCountedAndDisconnectLeavesTheDriver) {
    link(1);
    EXPECT_EQ(d.s.g_iUserCount, 0);
    ASSERT_EQ(errorNumber(put("disconnect", client(1))), 0);
    EXPECT_TRUE(handler.clients().contains(1));
    EXPECT_FALSE(d.s.g_bLinked);
    EXPECT_FALSE(d.windows.handBox->unloadedAlready());
}

}  // namespace
