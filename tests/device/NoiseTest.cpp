// SPDX-License-Identifier: GPL-3.0-or-later
// Noise on the line and garbled replies, as a USB serial adapter's burst
// makes them: the driver waits for a quiet line before each retry, and
// spaces the retries after garbled replies more and more, so a burst of a
// second costs retries, never the link.

#include "device/Temperature.h"
#include "driver/Focuser.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int kBurstMs = 1000;

TEST(Noise, ABurstOfASecondCostsRetriesNotTheLink) {
    struct Fault {
        const char* what;
        std::function<void(sim::Controller&)> start;
    };
    const Fault faults[] = {{"noise", [](sim::Controller& c) { c.makeNoise(kBurstMs); }},
                            {"garbled replies", [](sim::Controller& c) { c.garbleFor(kBurstMs); }}};
    struct Case {
        const char* during;
        std::optional<qint32> moveTo;
    };
    const Case cases[] = {{"the poll readings", std::nullopt}, {"a client move", 5000}};
    for (const Fault& f : faults) {
        for (const Case& c : cases) {
            TestDriver d({.speed = 4});
            d.profile.preset("Absolute", "True");
            d.startConnected();
            Focuser client(d.ctx);
            client.setLink(true);
            d.windows.handBox->timer.setEnabled(true);
            if (c.moveTo) client.Move(*c.moveTo);
            d.run(500);
            f.start(d.controller);
            d.run(20'000);
            const std::string where = std::string(f.what) + " during " + c.during;
            EXPECT_FALSE(d.runtime.messages().isEmpty()) << where << ": the burst was noticed";
            EXPECT_FALSE(d.runtime.messages().join('|').contains("Disconnecting"))
                << where << ": " << qPrintable(d.runtime.messages().join('\n'));
            EXPECT_TRUE(d.port.connected()) << where;
            EXPECT_EQ(d.controller.position(), d.s.g_lPosition) << where;
            if (c.moveTo) {
                EXPECT_EQ(d.controller.position(), *c.moveTo) << where;
            }
        }
    }
}

QString retryMessage(const QString& exchange, int count) {
    return "VARNO DRAVO did not respond to " + exchange +
           " command on Comm Port = 2 will retry 5 times, retry count = " + QString::number(count);
}

QString dropMessage(const QString& exchange) {
    return "VARNO DRAVO did not respond to " + exchange + " command on Comm Port = 2 Disconnecting";
}

// Replies that stay garbled: each exchange that retries makes its five
// attempts, the retry after the k-th garbled reply 100 ms x 2^(k-1) after
// its recovery, and then drops the link with the messages it always gave.
TEST(Noise, GarbledRepliesAreRetriedAtAGrowingSpacingBeforeTheDrop) {
    struct Case {
        const char* exchange;
        std::function<void(TestDriver&, Focuser&)> run;
        QString retryText;
        int retryMessages;  // the reading of a known sensor tells of its first retry only
        QString dropText;
    };
    const auto tick = [](TestDriver& d) {
        d.s.g_iPollCount = 99;
        d.windows.handBox->timer.setEnabled(true);
        d.run(20);
    };
    const Case cases[] = {
        {"a client move's status wait",
         [](TestDriver& d, Focuser& client) {
             client.Move(500);
             d.windows.handBox->timer.setEnabled(true);
             d.run(60'000);
         },
         "RP/S", 5, "move"},
        {"the temperature reading", [](TestDriver& d, Focuser&) { ReadTemperature(d.ctx); }, "read temp5", 5,
         "read temp6"},
        {"the probe for a sensor",
         [&](TestDriver& d, Focuser&) {
             d.s.g_bCanTemp = false;
             tick(d);
         },
         "read temp3", 5, "read temp4"},
        {"the reading of a known sensor", [&](TestDriver& d, Focuser&) { tick(d); }, "read temp1", 1, "read temp2"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        d.startConnected();
        Focuser client(d.ctx);
        client.setLink(true);
        d.runtime.clearMessages();
        d.takeTranscript();
        std::vector<qint64> shownMs;
        d.runtime.onMessage = [&](const QString&, MessageKind) { shownMs.push_back(d.runtime.nowMs()); };
        d.controller.setGarbage(true);
        c.run(d, client);

        QStringList expected;
        for (int count = 1; count <= c.retryMessages; ++count) expected << retryMessage(c.retryText, count);
        expected << dropMessage(c.dropText);
        EXPECT_EQ(d.runtime.messages(), expected) << c.exchange;
        EXPECT_EQ(d.takeTranscript().count("###"), 4) << c.exchange << ": a recovery before each retry";
        EXPECT_FALSE(d.port.connected()) << c.exchange;
        ASSERT_EQ(shownMs.size(), size_t(expected.size())) << c.exchange;
        for (int k = 1; k < c.retryMessages; ++k)
            EXPECT_GE(shownMs[k] - shownMs[k - 1], 100 << (k - 1)) << c.exchange << ": after garbled reply " << k;
        EXPECT_GE(shownMs.back() - shownMs.front(), 1500) << c.exchange << ": the five attempts' span";
    }
}

}  // namespace
