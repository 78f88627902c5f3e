// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlpacaHarness.h"

#include <QDateTime>
#include <QJsonArray>
#include <QList>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Enough virtual time for any move of these tests, ms.
constexpr qint64 kMoveTimeout = 60'000;
// A poll interval of a client waiting for a move, ms.
constexpr qint64 kClientPoll = 100;

class AlpacaFocuser : public AlpacaHarness, public ::testing::Test {
protected:
    AlpacaFocuser() { d.start(); }
    bool isMoving() { return value(get("ismoving")).toBool(); }
};

class LinkedFocuser : public AlpacaFocuser {
protected:
    LinkedFocuser() { link(); }
    void runWhileClientPolls() {
        const qint64 deadline = d.runtime.nowMs() + kMoveTimeout;
        while (client.running() && d.runtime.nowMs() < deadline) d.run(kClientPoll);
        EXPECT_FALSE(client.running());
    }
    PollingClient client{d.runtime, kClientPoll};
};

TEST_F(LinkedFocuser, MoveReadsMovingUntilItHasArrived) {
    EXPECT_FALSE(json(put("move", {{"Position", "2500"}})).contains("Value"));
    QList<int> positions;
    client.start([&] {
        if (!isMoving()) return false;
        positions << value(get("position")).toInt();
        return true;
    });
    runWhileClientPolls();
    ASSERT_GT(positions.size(), 10) << "polled all through the move";
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_LT(positions.first(), positions.last());
    d.run(1500);  // the poll loop's next position reading
    EXPECT_EQ(value(get("position")), 2500);
}

TEST_F(LinkedFocuser, HaltStopsALongMoveSoon) {
    ASSERT_EQ(errorNumber(put("move", {{"Position", "30000"}})), 0);
    const qint64 start = d.runtime.nowMs();
    std::optional<qint64> haltedAt, stoppedAt;
    client.start([&] {
        const qint64 now = d.runtime.nowMs();
        if (!haltedAt && now - start >= 2000) {
            EXPECT_EQ(errorNumber(put("halt")), 0);
            haltedAt = now;
        }
        if (isMoving()) return true;
        stoppedAt = now;
        return false;
    });
    runWhileClientPolls();
    ASSERT_TRUE(haltedAt && stoppedAt);
    EXPECT_LE(*stoppedAt - *haltedAt, 500);
    d.run(1500);
    EXPECT_LT(value(get("position")).toInt(), 10000);
}

// The interface's unit is Celsius; the windows keep the driver's setting.
TEST_F(LinkedFocuser, TemperatureIsInCelsiusWhateverTheSetting) {
    d.controller.setTemperature(12.5);
    d.s.g_bCentigrade = false;
    d.run(3000);
    EXPECT_NEAR(d.s.g_dTemperature, 54.5, 1e-9);
    EXPECT_NEAR(value(get("temperature")).toDouble(), 12.5, 1e-9);
    const QJsonArray state = value(get("devicestate")).toArray();
    EXPECT_NEAR(state[2]["Value"].toDouble(), 12.5, 1e-9);
}

TEST_F(LinkedFocuser, TemperatureAndCompensationSwitch) {
    d.controller.setTemperature(12.5);
    d.run(3000);  // the poll loop reads the probe about once a second
    EXPECT_DOUBLE_EQ(value(get("temperature")).toDouble(), 12.5);
    EXPECT_EQ(value(get("tempcompavailable")), true);
    for (const bool on : {true, false}) {
        ASSERT_EQ(errorNumber(put("tempcomp", {{"TempComp", on ? "true" : "FALSE"}})), 0);
        EXPECT_EQ(value(get("tempcomp")), on);
    }
}

TEST_F(LinkedFocuser, DeviceStateListsWhatTheFocuserKnows) {
    const QJsonArray state = value(get("devicestate")).toArray();
    QStringList names;
    for (const QJsonValue& entry : state) names << entry["Name"].toString();
    EXPECT_EQ(names, QStringList({"IsMoving", "Position", "Temperature", "TimeStamp"}));
    EXPECT_EQ(state[0]["Value"], false);
    EXPECT_EQ(state[1]["Value"], 0);
    EXPECT_DOUBLE_EQ(state[2]["Value"].toDouble(), 20.0);
    const QString stamp = state[3]["Value"].toString();
    const QDateTime time = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    EXPECT_TRUE(stamp.contains('.') && stamp.endsWith('Z')) << stamp.toStdString();
    EXPECT_LT(qAbs(time.secsTo(QDateTime::currentDateTimeUtc())), 5);
}

TEST_F(LinkedFocuser, MoveIsTakenWhileCompensationRuns) {
    ASSERT_EQ(errorNumber(put("tempcomp", {{"TempComp", "True"}})), 0);
    EXPECT_EQ(errorNumber(put("move", {{"Position", "100"}})), 0);
    EXPECT_EQ(value(get("ismoving")), true);
}

TEST_F(AlpacaFocuser, MembersThatNeedTheLinkSayNotConnected) {
    struct Case {
        const char* method;
        const char* member;
        alpaca::Parameters form;
    };
    for (const Case& c :
         {Case{"GET", "ismoving", {}}, Case{"GET", "position", {}}, Case{"GET", "tempcomp", {}},
          Case{"GET", "devicestate", {}}, Case{"PUT", "halt", {}}, Case{"PUT", "move", {{"Position", "10"}}},
          Case{"PUT", "tempcomp", {{"TempComp", "False"}}}}) {
        const alpaca::Reply reply = QString(c.method) == "GET" ? get(c.member) : put(c.member, c.form);
        EXPECT_EQ(errorNumber(reply), 0x407) << c.member;
        EXPECT_EQ(errorMessage(reply), "The scope is not connected") << c.member;
    }
}

TEST_F(AlpacaFocuser, CommonMembersAnswerWithoutTheLink) {
    EXPECT_EQ(value(get("interfaceversion")), 4);
    EXPECT_EQ(value(get("name")), "VARNO DRAVO");
    EXPECT_EQ(value(get("description")), "VARNO DRAVO STEPPER Focuser Controller");
    EXPECT_EQ(value(get("driverversion")), "6.0");
    EXPECT_FALSE(value(get("driverinfo")).toString().isEmpty());
    EXPECT_EQ(value(get("supportedactions")), QJsonArray({"do_tempcomp", "SetupDialog"}));
    EXPECT_EQ(value(get("connected")), false);
    EXPECT_EQ(value(get("connecting")), false);
    EXPECT_EQ(value(get("absolute")), true);
    EXPECT_EQ(value(get("maxstep")), 36000);
    EXPECT_EQ(value(get("maxincrement")), 999);
}

TEST_F(AlpacaFocuser, NotImplementedMembersAndActions) {
    for (const char* member : {"commandblind", "commandbool", "commandstring"})
        EXPECT_EQ(errorNumber(put(member, {{"Command", "x"}, {"Raw", "True"}})), 0x400) << member;
    EXPECT_EQ(errorNumber(get("temperature")), 0x400);  // no probe known before the link
    const alpaca::Reply unknown = put("action", {{"Action", "Dance"}, {"Parameters", ""}});
    EXPECT_EQ(errorNumber(unknown), 0x40C);
    EXPECT_TRUE(errorMessage(unknown).contains("Dance"));
    EXPECT_EQ(value(put("action", {{"Action", "DO_TEMPCOMP"}, {"Parameters", ""}})), "");
    // ASCOM's own clients leave empty parameters out.
    EXPECT_EQ(value(put("action", {{"Action", "do_tempcomp"}})), "");
}

// The person's message box, then what the port said of the device.
TEST_F(AlpacaFocuser, FailedLinkReportsTheConnectionsMessageAndWhy) {
    struct Case {
        bool available;
        bool muted;
        const char* why;
    };
    for (const Case& c : {Case{false, false, "simulated controller: COM2 is not available"},
                          Case{true, true, "simulated controller: COM2: 0 of 1 characters received in time"}}) {
        d.simPort.setAvailable(c.available);
        d.controller.setMuted(c.muted);
        const alpaca::Reply reply = put("connected", {{"Connected", "True"}});
        EXPECT_EQ(errorNumber(reply), 0x500);
        EXPECT_EQ(errorMessage(reply), "Could not open VARNO DRAVO serial on Comm Port = 2: " + QString(c.why));
        EXPECT_EQ(d.runtime.messages().last(), "Could not open VARNO DRAVO serial on Comm Port = 2");
        EXPECT_EQ(value(get("connected")), false);
    }
}

TEST_F(AlpacaFocuser, ConnectLinksOnTheMainLoop) {
    ASSERT_EQ(errorNumber(put("connect")), 0);
    EXPECT_EQ(value(get("connecting")), true);
    EXPECT_EQ(value(get("connected")), false);
    d.run(1);
    EXPECT_EQ(value(get("connecting")), false);
    EXPECT_EQ(value(get("connected")), true);
    ASSERT_EQ(errorNumber(put("disconnect")), 0);
    EXPECT_EQ(value(get("connected")), false);
}

// The failure reaches the client at its next read of connected, which
// still reads False; later reads are plain False, and a new Connect that
// links leaves nothing of it.
TEST_F(AlpacaFocuser, FailedConnectEndsConnectingUnlinkedAndTellsWhyOnce) {
    d.simPort.setAvailable(false);
    ASSERT_EQ(errorNumber(put("connect")), 0);
    d.run(1);
    EXPECT_EQ(value(get("connecting")), false);
    const QJsonObject failed = json(get("connected"));
    EXPECT_EQ(failed["ErrorNumber"], 0x500);
    EXPECT_EQ(failed["ErrorMessage"],
              "Could not open VARNO DRAVO serial on Comm Port = 2: simulated controller: COM2 is not available");
    EXPECT_EQ(failed["Value"], false);
    EXPECT_EQ(value(get("connected")), false);
    EXPECT_EQ(errorNumber(get("connected", client(5))), 0) << "another client did not ask";

    ASSERT_EQ(errorNumber(put("connect")), 0);
    d.run(1);
    d.simPort.setAvailable(true);
    ASSERT_EQ(errorNumber(put("connect")), 0);
    d.run(1);
    EXPECT_EQ(value(get("connected")), true);
}

TEST_F(AlpacaFocuser, TransactionIdsAreEchoedAndCounted) {
    struct Case {
        const char* sent;
        qint64 echoed;
    };
    qint64 server = json(get("name"))["ServerTransactionID"].toInteger();
    EXPECT_EQ(server, 1);
    for (const Case& c :
         {Case{"17", 17}, Case{"4294967295", 4294967295LL}, Case{"4294967296", 0}, Case{"-5", 0}, Case{"abc", 0}}) {
        const QJsonObject body = json(get("name", {{"ClientTransactionID", c.sent}}));
        EXPECT_EQ(body["ClientTransactionID"].toInteger(), c.echoed) << c.sent;
        EXPECT_EQ(body["ServerTransactionID"].toInteger(), ++server);
    }
    EXPECT_EQ(json(get("name"))["ClientTransactionID"].toInteger(), 0);
    EXPECT_EQ(json(put("halt", {{"ClientTransactionID", "8"}}))["ClientTransactionID"].toInteger(), 8);
}

TEST_F(AlpacaFocuser, QueryKeysInAnyCaseFormKeysAsSpelled) {
    const QJsonObject body = json(get("name", {{"clienttransactionid", "7"}, {"CLIENTID", "3"}}));
    EXPECT_EQ(body["ClientTransactionID"].toInteger(), 7);
    EXPECT_TRUE(handler.clients().contains(3));
    EXPECT_EQ(json(put("halt", {{"clienttransactionid", "8"}}))["ClientTransactionID"].toInteger(), 0);
    EXPECT_EQ(put("move", {{"position", "10"}}).httpStatus, 400);
    EXPECT_EQ(put("connected", {{"connected", "True"}}).httpStatus, 400);
}

TEST_F(AlpacaFocuser, MalformedRequestsAreBadRequests) {
    struct Case {
        const char* method;
        const char* path;
        alpaca::Parameters form;
    };
    const QString api = "/api/v1/focuser/0/";
    for (const Case& c :
         {Case{"PUT", "move", {{"Position", "abc"}}}, Case{"PUT", "move", {{"Position", "99999999999"}}},
          Case{"PUT", "move", {}}, Case{"PUT", "tempcomp", {{"TempComp", "maybe"}}},
          Case{"PUT", "connected", {{"Connected", "yes"}}}, Case{"PUT", "action", {{"Parameters", ""}}},
          Case{"GET", "nosuchmember", {}}, Case{"GET", "move", {}}, Case{"PUT", "position", {}},
          Case{"DELETE", "name", {}}}) {
        const alpaca::Reply reply = handler.handle({c.method, api + c.path, {}, c.form});
        EXPECT_EQ(reply.httpStatus, 400) << c.path;
        EXPECT_TRUE(reply.contentType.startsWith("text/plain")) << c.path;
        EXPECT_FALSE(reply.body.isEmpty()) << c.path;
    }
    for (const char* path : {"/api/v1/camera/0/name", "/api/v1/focuser/1/name", "/api/v2/focuser/0/name",
                             "/api/v1/focuser/0", "/api/v1/Focuser/0/name"})
        EXPECT_EQ(handler.handle({"GET", path, {}, {}}).httpStatus, 400) << path;
    EXPECT_EQ(handler.handle({"GET", "/favicon.ico", {}, {}}).httpStatus, 404);
}

class RelativeFocuser : public AlpacaHarness, public ::testing::Test {
protected:
    RelativeFocuser() : AlpacaHarness(false) {
        d.start();
        link();
    }
};

TEST_F(RelativeFocuser, MoveBeyondMaxIncrementIsAnInvalidValue) {
    const alpaca::Reply reply = put("move", {{"Position", "5000"}});
    EXPECT_EQ(errorNumber(reply), 0x401);
    EXPECT_EQ(errorMessage(reply), "Move: The property value is out of range");
    EXPECT_EQ(errorNumber(get("position")), 0x400);
}

TEST_F(RelativeFocuser, DeviceStateLeavesThePositionOut) {
    QStringList names;
    for (const QJsonValue& entry : value(get("devicestate")).toArray()) names << entry["Name"].toString();
    EXPECT_EQ(names, QStringList({"IsMoving", "Temperature", "TimeStamp"}));
}

}  // namespace
