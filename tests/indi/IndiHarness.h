// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "driver/Focuser.h"
#include "handbox/HandBox.h"
#include "indi/FocuserDevice.h"
#include "indi/FocuserProperties.h"
#include "support/PollingClient.h"
#include "support/TestDriver.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// One element the driver sent, as INDI's own parser (libindi's lilxml)
// reads it: its tag and attributes, and its members' texts by name.
struct SentElement {
    QString tag;
    QHash<QString, QString> attributes;
    QHash<QString, QString> members;
    // When it was sent, virtual ms.
    qint64 atMs = 0;
    QString name() const { return attributes.value("name"); }
    QString state() const { return attributes.value("state"); }
    QString message() const { return attributes.value("message"); }
};

// The INDI device of a client-started driver on virtual time, as
// indi_varno_dravo runs it, with the INDI stream in memory: requests go
// in as text, and what the device sends is read back with lilxml. Test
// fixtures are made of it and ::testing::Test.
class IndiHarness {
public:
    // Motor speed factor of the simulated controller: moves take a tenth of their time.
    static constexpr double kFastMotor = 10;

    explicit IndiHarness(bool absolute = true,
                         sim::Options options = {.model = sim::Model::Plain, .speed = kFastMotor});
    ~IndiHarness();

    void send(const QString& xml);
    void getProperties() { send("<getProperties version='1.7'/>"); }
    void newSwitch(const QString& property, const QString& element);
    void newNumber(const QString& property, const QString& element, const QString& value);
    // Connects and lets the driver settle; what was sent is taken.
    void connect();
    // Lets the poll loop run until the driver is still, or the time runs out.
    void untilStill(qint64 limitMs = 60'000);
    void run(qint64 ms) { d.run(ms); }

    // What the device sent since the last call, in order.
    std::vector<SentElement> take();
    // Of those, the ones about one property (sets, definitions, deletions).
    static std::vector<SentElement> about(const std::vector<SentElement>& sent, const QString& property);
    static QStringList states(const std::vector<SentElement>& sent);

    TestDriver d;
    std::unique_ptr<indi::FocuserDevice> device;

private:
    QByteArray output_;
    // When each element of the output was sent, in order.
    std::vector<qint64> sentAtMs_;
};

// Runs a call once, after an interval of virtual time, so that it comes
// in the middle of a move, as a client's request does.
class Interruption : public PollingClient {
public:
    Interruption(Runtime& runtime, int intervalMs, std::function<void()> call) : PollingClient(runtime, intervalMs) {
        once(std::move(call));
    }
};
