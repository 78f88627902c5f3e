// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlpacaHarness.h"

#include "core/SettingsKeys.h"
#include "device/Gate.h"
#include "device/MoveEngine.h"
#include "handbox/HandBox.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Alpaca requests that arrive while the controller is busy, as Alpaca's access
// table sorts them: reads are answered in the middle of an exchange,
// everything else after it.
class Gated : public AlpacaHarness, public ::testing::Test {
protected:
    Gated() {
        d.start();
        link();
    }
    // A request as it comes over the network, its answer kept here.
    void arrive(const QString& method, const QString& member, const alpaca::Parameters& form,
                std::optional<alpaca::Reply>& answer) {
        handler.serve({method, "/api/v1/focuser/0/" + member, method == "GET" ? form : alpaca::Parameters{},
                       method == "GET" ? alpaca::Parameters{} : form},
                      [&answer](const alpaca::Reply& reply) { answer = reply; });
    }
};

TEST_F(Gated, ReadsAreAnsweredInTheExchangeAndAHaltIsActedOnAfterIt) {
    ASSERT_EQ(errorNumber(put("move", {{"Position", "20000"}})), 0);
    std::optional<alpaca::Reply> position, moving, halt;
    bool answeredInside = false, haltHeld = false;
    d.atWait([&] { return d.s.g_lPosition > 1000; },
             [&] {
                 arrive("GET", "position", {}, position);
                 arrive("GET", "ismoving", {}, moving);
                 arrive("PUT", "halt", {}, halt);
                 answeredInside = d.gate.busy() && position && moving;
                 haltHeld = !halt;
             });
    d.run(60'000);
    ASSERT_TRUE(answeredInside);
    EXPECT_GT(value(*position).toInt(), 1000);
    EXPECT_TRUE(value(*moving).toBool());
    EXPECT_TRUE(haltHeld);
    ASSERT_TRUE(halt);
    EXPECT_EQ(errorNumber(*halt), 0);
    EXPECT_FALSE(value(get("ismoving")).toBool());
    EXPECT_LT(value(get("position")).toInt(), 20000) << "the halt did not stop the move";
}

// Under a late controller a halt does not wait its turn behind changes that
// each wait for the controller too: it is answered when the exchange under
// way ends.
TEST_F(Gated, AHaltGoesAheadOfTheChangesHeldBehindALateController) {
    constexpr int kLateMs = 1500;
    d.controller.setLateMs(kLateMs);
    ASSERT_EQ(errorNumber(put("move", {{"Position", "20000"}})), 0);
    std::optional<alpaca::Reply> halt;
    qint64 askedMs = -1, answeredMs = -1;
    d.atWait([&] { return d.s.g_lPosition > 1000; },
             [&] {
                 for (int i = 0; i < 3; ++i) d.gate.admit(Gate::Access::Changes, [this] { d.gate.wait(kLateMs); });
                 askedMs = d.runtime.nowMs();
                 handler.serve({"PUT", "/api/v1/focuser/0/halt", {}, {}}, [&](const alpaca::Reply& reply) {
                     halt = reply;
                     answeredMs = d.runtime.nowMs();
                 });
             });
    d.run(60'000);
    ASSERT_TRUE(halt);
    EXPECT_EQ(errorNumber(*halt), 0);
    EXPECT_LE(answeredMs - askedMs, kLateMs) << "the halt waited behind the changes";
    EXPECT_FALSE(value(get("ismoving")).toBool());
    EXPECT_LT(d.controller.position(), 20000) << "the halt did not stop the move";
}

// The status page shows what is known, as the focuser's reads do: it is
// answered in the middle of an exchange, ahead of a change held there. The
// setup form fills the dialog itself, and waits with the change.
TEST_F(Gated, TheStatusPageIsAnsweredInTheExchange) {
    struct Case {
        const char* path;
        bool answeredInside;
    };
    const Case cases[] = {{"/setup", true}, {"/", true}, {"/setup/v1/focuser/0/setup", false}};
    for (const Case& c : cases) {
        ASSERT_EQ(errorNumber(put("move", {{"Position", "20000"}})), 0) << c.path;
        std::optional<alpaca::Reply> halt, page;
        bool answeredInside = false;
        d.atWait([&] { return d.s.g_lPosition > 1000; },
                 [&] {
                     arrive("PUT", "halt", {}, halt);
                     handler.serve({"GET", c.path, {}, {}}, [&page](const alpaca::Reply& reply) { page = reply; });
                     answeredInside = d.gate.busy() && !halt && page.has_value();
                 });
        d.run(60'000);
        EXPECT_EQ(answeredInside, c.answeredInside) << c.path;
        ASSERT_TRUE(page) << c.path;
        EXPECT_EQ(page->httpStatus, 200) << c.path;
        ASSERT_TRUE(halt) << c.path;
        put("move", {{"Position", "0"}});
        d.run(60'000);
    }
}

// The tick that carried out the move goes on to its once-a-second reading;
// the client learns at once that its move has ended.
TEST_F(Gated, IsMovingReadsFalseAsSoonAsTheMoveHasEnded) {
    ASSERT_EQ(errorNumber(put("move", {{"Position", "3000"}})), 0);
    d.s.g_iPollCount = 99;  // the tick that takes the move also reads the temperature
    std::optional<alpaca::Reply> moving;
    d.atWait([&] { return d.ctx.pollCycle.tickRunning && !d.ctx.moves().underWay() && d.s.g_iPollCount == 0; },
             [&] { arrive("GET", "ismoving", {}, moving); });
    d.run(30'000);
    ASSERT_TRUE(moving) << "no wait after the move within its tick";
    EXPECT_FALSE(value(*moving).toBool());
}

// With a controller that answers late, a move that comes while another is
// carried out replaces it, and is the one that runs to its end.
TEST_F(Gated, LastAcceptedMoveRunsWithALateController) {
    link(2);
    d.controller.setLateMs(1500);
    ASSERT_EQ(errorNumber(put("move", {{"Position", "5000"}, {"ClientID", "0"}})), 0);
    std::optional<alpaca::Reply> replacing;
    d.atWait([&] { return d.ctx.moves().underWay() && d.s.g_lPosition > 500; },
             [&] {
                 arrive("PUT", "move", {{"Position", "2000"}, {"ClientID", "2"}}, replacing);
             });
    d.run(120'000);
    ASSERT_TRUE(replacing);
    EXPECT_EQ(errorNumber(*replacing), 0);
    EXPECT_FALSE(value(get("ismoving")).toBool());
    EXPECT_EQ(d.controller.position(), 2000);
    EXPECT_EQ(value(get("position")).toInt(), 2000);
}

// While a connection attempt runs, the link is not up for anyone: a client
// linked before the controller went away reads not connected and moves
// nothing, until the attempt has set the controller up.
TEST_F(Gated, NobodyIsConnectedWhileAConnectionAttemptRuns) {
    link(2);
    d.ctx.serial.setConnected(false);
    std::optional<alpaca::Reply> connected, move;
    d.atWait([&] { return d.ctx.connection.running && d.ctx.serial.connected(); },
             [&] {
                 arrive("GET", "connected", client(2), connected);
                 arrive("PUT", "move", {{"Position", "3000"}, {"ClientID", "2"}}, move);
             });
    ASSERT_EQ(errorNumber(put("connected", {{"Connected", "True"}, {"ClientID", "1"}})), 0);
    ASSERT_TRUE(connected);
    EXPECT_FALSE(value(*connected).toBool());
    d.run(100);
    ASSERT_TRUE(move);
    EXPECT_EQ(errorNumber(*move), 0x407) << "a move taken during the connection";
    EXPECT_TRUE(value(get("connected", client(2))).toBool());
}

// The second client's link is held while the first one's connection waits
// for the controller, then joins that connection and takes its outcome.
TEST_F(Gated, LinkAskedDuringAConnectionJoinsIt) {
    put("connected", {{"Connected", "False"}, {"ClientID", "0"}});
    d.windows.handBox->timer.setEnabled(false);
    d.ctx.serial.setConnected(false);
    std::optional<alpaca::Reply> second;
    d.atWait([&] { return d.ctx.connection.running; },
             [&] {
                 arrive("PUT", "connected", {{"Connected", "True"}, {"ClientID", "2"}}, second);
             });
    ASSERT_EQ(errorNumber(put("connected", {{"Connected", "True"}, {"ClientID", "1"}})), 0);
    EXPECT_FALSE(second) << "answered before the connection it joined had ended";
    d.run(100);
    ASSERT_TRUE(second);
    EXPECT_EQ(errorNumber(*second), 0);
    EXPECT_TRUE(value(get("connected", client(2))).toBool());
}

// Whatever ends the driver (a signal, the end of INDI input) waits while a
// request is handled, and follows it.
TEST_F(Gated, EndingDuringAMoveWaitsForTheMoveToStopAndFollowsIt) {
    ASSERT_EQ(errorNumber(put("move", {{"Position", "20000"}})), 0);
    bool unloadedInside = true;
    d.atWait([&] { return d.s.g_lPosition > 1000; },
             [&] {
                 d.windows.handBox->Form_Unload();
                 unloadedInside = d.windows.handBox->unloadedAlready();
             });
    d.run(60'000);
    EXPECT_FALSE(unloadedInside);
    EXPECT_TRUE(d.windows.handBox->unloadedAlready());
    EXPECT_FALSE(d.controller.moving()) << "the driver ended with the motor running";
    EXPECT_LT(d.s.g_lPosition, 20000);
    EXPECT_EQ(d.profile.readValue(kDriverId, "Position"), QString::number(d.controller.position()));
}

}  // namespace

namespace {

// A setup that comes while the motor is driven (the web page's OK, a
// client's SetupDialog) waits until it is at rest: the move runs to its
// target, and the setup is applied, and answered, after it.
TEST_F(Gated, ASetupDuringAMoveWaitsForTheMotorToBeAtRest) {
    ASSERT_EQ(errorNumber(put("move", {{"Position", "21000"}})), 0);
    std::optional<alpaca::Reply> setup;
    bool heldWhileMoving = false;
    d.atWait([&] { return d.s.g_lPosition > 1000; },
             [&] {
                 alpaca::Parameters form;
                 for (const SetupField& f : d.ctx.setupAccess->webSetup().fields)
                     if (f.enabled && f.kind != SetupField::Kind::Check)
                         form.append(qMakePair(f.name, f.name == "MaxIncTF" ? QString("500") : f.value));
                 form.append(qMakePair(QString("cmdOK"), QString("1")));
                 handler.serve({"POST", "/setup/v1/focuser/0/setup", {}, form},
                               [&setup](const alpaca::Reply& reply) { setup = reply; });
                 heldWhileMoving = !setup;
             });
    d.run(60'000);
    EXPECT_TRUE(heldWhileMoving);
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->httpStatus, 200);
    EXPECT_EQ(d.controller.position(), 21000) << "the setup cut the move short";
    EXPECT_EQ(d.s.g_lMaxInc, 500);
}

TEST_F(Gated, TheHandBoxSetupClickedDuringAMoveOpensOnceTheMotorIsAtRest) {
    ASSERT_EQ(errorNumber(put("move", {{"Position", "21000"}})), 0);
    std::optional<bool> movingWhenShown;
    d.runtime.onModal = [&](ui::Form& form) {
        movingWhenShown = MoveUnderWay(d.ctx) || d.controller.moving();
        form.setVisible(false);
    };
    d.atWait([&] { return d.s.g_lPosition > 1000; }, [&] { d.windows.handBox->cmdSetup.click(); });
    d.run(60'000);
    ASSERT_TRUE(movingWhenShown) << "the dialog never opened";
    EXPECT_FALSE(*movingWhenShown);
    EXPECT_EQ(d.controller.position(), 21000);
}

}  // namespace
