// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/PollCycle.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"
#include "web/PageHub.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// One browser page as the hub sees it: what it was sent, and what it sends.
struct FakePage {
    web::PageHub& hub;
    int id = -1;
    std::vector<QJsonObject> received;

    explicit FakePage(web::PageHub& hub) : hub(hub) {
        id = hub.open([this](const QByteArray& bytes) { received.push_back(QJsonDocument::fromJson(bytes).object()); });
    }
    void send(const QJsonObject& message) { hub.receive(id, QJsonDocument(message).toJson()); }
    void input(const char* type, const char* control, const QJsonValue& value = {}) {
        QJsonObject message{{"type", type}, {"form", "frmHandBoxT"}, {"control", control}};
        if (!value.isUndefined()) message["value"] = value;
        send(message);
    }
    // The messages of a type received so far.
    std::vector<QJsonObject> of(const QString& type) const {
        std::vector<QJsonObject> found;
        for (const QJsonObject& m : received)
            if (m["type"] == type) found.push_back(m);
        return found;
    }
    // The last state sent of a control of the hand box, from a full form or a change.
    QJsonObject lastState(const QString& control) const {
        for (auto m = received.rbegin(); m != received.rend(); ++m) {
            if ((*m)["type"] == "control" && (*m)["control"].toObject()["name"] == control)
                return (*m)["control"].toObject();
            QJsonArray forms = (*m)["type"] == "forms" ? (*m)["forms"].toArray() : QJsonArray{(*m)["form"]};
            for (const QJsonValue& form : forms)
                for (const QJsonValue& c : form.toObject()["controls"].toArray())
                    if (c["name"] == control) return c.toObject();
        }
        return {};
    }
};

// A user-started driver connected to a plain simulated controller, its
// hand box followed by the pages' hub; the poll timer runs.
class PageFixture : public ::testing::Test {
protected:
    PageFixture() : d(sim::Options{.model = sim::Model::Plain, .speed = 10}) {
        d.startConnected();
        hub = std::make_unique<web::PageHub>(d.ctx);
        hub->follow(hb());
        hb().ManStepSize.setText("10");
        d.controller.setPosition(0);
        d.s.g_lPosition = 0;
        hb().timer.setEnabled(true);
        d.takeTranscript();
    }

    frmHandBoxT& hb() { return *d.windows.handBox; }
    QStringList moves() { return TestDriver::moveCommands(d.takeTranscript()); }

    TestDriver d;
    std::unique_ptr<web::PageHub> hub;
};
