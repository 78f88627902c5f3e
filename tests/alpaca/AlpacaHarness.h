// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "alpaca/RequestHandler.h"
#include "support/PollingClient.h"
#include "support/TestDriver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <gtest/gtest.h>

#include <functional>

// A driver on virtual time with the Alpaca request handling in front of
// it, and short ways to call focuser 0 as a client does.
class AlpacaHarness {
public:
    // Motor speed factor of the simulated controller: moves take a twentieth of their time.
    static constexpr double kFastMotor = 20;

    explicit AlpacaHarness(bool absolute = true) : d(sim::Options{.speed = kFastMotor}) {
        d.profile.preset("RegVer", "6.0.0");
        d.profile.preset("Absolute", absolute ? "True" : "False");
        d.profile.preset("Position", "0");
    }

    alpaca::Reply get(const QString& member, const alpaca::Parameters& query = {}) {
        return handler.handle({"GET", "/api/v1/focuser/0/" + member, query, {}});
    }
    alpaca::Reply put(const QString& member, const alpaca::Parameters& form = {}) {
        return handler.handle({"PUT", "/api/v1/focuser/0/" + member, {}, form});
    }

    static QJsonObject json(const alpaca::Reply& reply) {
        EXPECT_EQ(reply.httpStatus, 200) << reply.body.toStdString();
        EXPECT_EQ(reply.contentType, "application/json");
        return QJsonDocument::fromJson(reply.body).object();
    }
    static int errorNumber(const alpaca::Reply& reply) { return json(reply)["ErrorNumber"].toInt(); }
    static QString errorMessage(const alpaca::Reply& reply) { return json(reply)["ErrorMessage"].toString(); }
    // The value of a call that must succeed.
    static QJsonValue value(const alpaca::Reply& reply) {
        const QJsonObject body = json(reply);
        EXPECT_EQ(body["ErrorNumber"].toInt(), 0) << body["ErrorMessage"].toString().toStdString();
        return body["Value"];
    }

    static alpaca::Parameters client(int id) { return {{"ClientID", QString::number(id)}}; }
    void link(int clientId = 0) {
        const alpaca::Parameters form = {{"Connected", "True"}, {"ClientID", QString::number(clientId)}};
        ASSERT_EQ(errorNumber(put("connected", form)), 0);
    }

    TestDriver d;
    alpaca::RequestHandler handler{d.ctx};
};
