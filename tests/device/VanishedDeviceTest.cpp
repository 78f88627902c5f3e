// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Temperature.h"
#include "driver/Focuser.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QString retries(const QString& text, int from, int to) {
    QStringList lines;
    for (int n = from; n <= to; ++n) lines << text + " will retry 5 times, retry count = " + QString::number(n);
    return lines.join('|');
}

// The adapter unplugged while connected: whatever exchange comes next
// fails through its own failure path, and the driver ends disconnected,
// with the Connect box free for the person and no sensor, reading or
// compensation left over.
TEST(VanishedDevice, EachExchangeKindDropsTheLinkThroughItsOwnPath) {
    const QString port = " command on Comm Port = 2";
    struct Case {
        const char* exchange;
        std::function<void(TestDriver&, Focuser&)> run;
        QString messages;
    };
    const Case cases[] = {
        {"poll reading",
         [](TestDriver& d, Focuser&) {
             d.s.g_iPollCount = 99;
             d.windows.handBox->timer.setEnabled(true);
             d.run(20);
         },
         retries("VARNO DRAVO did not respond to read temp1" + port, 1, 1) +
             "|VARNO DRAVO did not respond to read temp2" + port + " Disconnecting"},
        {"temperature reading", [](TestDriver& d, Focuser&) { ReadTemperature(d.ctx); },
         retries("VARNO DRAVO did not respond to read temp5" + port, 1, 5) +
             "|VARNO DRAVO did not respond to read temp6" + port + " Disconnecting"},
        {"client move",
         [](TestDriver& d, Focuser& client) {
             client.Move(500);
             d.windows.handBox->timer.setEnabled(true);
             d.run(60000);
         },
         retries("VARNO DRAVO did not respond to RP/S" + port, 1, 5) + "|VARNO DRAVO did not respond to move" + port +
             " Disconnecting"},
    };
    for (const Case& c : cases) {
        TestDriver d;
        d.s.g_bCentigrade = false;
        d.startConnected();
        Focuser client(d.ctx);
        client.setLink(true);
        d.runtime.clearMessages();
        d.takeTranscript();
        d.s.g_bAllowTempComp = true;
        d.port.vanished = true;
        c.run(d, client);
        EXPECT_EQ(d.runtime.messages().join('|'), c.messages) << c.exchange;
        EXPECT_FALSE(d.port.connected()) << c.exchange;
        EXPECT_EQ(d.windows.handBox->ManualConnect.value(), 0) << c.exchange;
        EXPECT_TRUE(d.windows.handBox->ManualConnect.enabled()) << c.exchange;
        EXPECT_FALSE(d.s.g_bCanTemp) << c.exchange;
        EXPECT_EQ(d.s.g_dTemperature, -99.9) << c.exchange;
        EXPECT_TRUE(TestDriver::moveCommands(d.takeTranscript()).isEmpty()) << c.exchange;
    }
}

}  // namespace
