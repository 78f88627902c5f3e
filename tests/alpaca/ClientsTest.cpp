#include "AlpacaHarness.h"

#include "alpaca/ClientRegistry.h"
#include "handbox/HandBox.h"

#include <gtest/gtest.h>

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

TEST_F(ClientStartedProcess, DisconnectReleasesTheObjectAndTheLastEndsTheDriver) {
    link(1);
    link(2);
    ASSERT_EQ(d.s.g_iUserCount, 2);
    ASSERT_EQ(errorNumber(put("disconnect", client(2))), 0);
    EXPECT_EQ(d.s.g_iUserCount, 1);
    EXPECT_FALSE(handler.clients().contains(2));
    EXPECT_TRUE(driverRunning());
    EXPECT_EQ(value(get("connected", client(1))), true);  // another client keeps the link

    // The reply leaves before the object goes, though its going ends the driver.
    bool driverRunningAtReply = false;
    handler.serve({"PUT", "/api/v1/focuser/0/connected", {}, {{"Connected", "False"}, {"ClientID", "1"}}},
                  [&](const alpaca::Reply& reply) {
                      EXPECT_EQ(errorNumber(reply), 0);
                      driverRunningAtReply = driverRunning();
                  });
    EXPECT_TRUE(driverRunningAtReply);
    EXPECT_FALSE(driverRunning());
    EXPECT_EQ(handler.clients().count(), 0);
}

TEST_F(ClientStartedProcess, SilentClientsAreReleasedAfterTenMinutes) {
    constexpr qint64 kMinute = 60'000;
    request(1);
    request(2);
    d.run(9 * kMinute);
    request(1);
    const qint64 lastRequest = d.runtime.nowMs();
    d.run(kMinute);
    handler.releaseIdleClients();
    EXPECT_FALSE(handler.clients().contains(2));
    EXPECT_TRUE(handler.clients().contains(1));
    EXPECT_EQ(d.s.g_iUserCount, 1);
    EXPECT_TRUE(driverRunning());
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

TEST_F(UserStartedProcess, ClientsAreNotCountedAndReleaseLeavesTheDriver) {
    link(1);
    EXPECT_EQ(d.s.g_iUserCount, 0);
    ASSERT_EQ(errorNumber(put("disconnect", client(1))), 0);
    EXPECT_FALSE(handler.clients().contains(1));
    EXPECT_FALSE(d.s.g_bLinked);
    EXPECT_FALSE(d.windows.handBox->unloadedAlready());
}

}  // namespace
