// Noise on the line, as a USB serial adapter's burst makes it: the driver
// waits for a quiet line before each retry, so a burst of a second costs
// retries, never the link.

#include "driver/Focuser.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kBurstMs = 1000;

TEST(Noise, ABurstOfASecondCostsRetriesNotTheLink) {
    struct Case {
        const char* during;
        std::optional<qint32> moveTo;
    };
    const Case cases[] = {{"the poll readings", std::nullopt}, {"a client move", 5000}};
    for (const Case& c : cases) {
        TestDriver d({.speed = 4});
        d.profile.preset("Absolute", "True");
        d.startConnected();
        Focuser client(d.ctx);
        client.setLink(true);
        d.windows.handBox->timer.setEnabled(true);
        if (c.moveTo) client.Move(*c.moveTo);
        d.run(500);
        d.controller.makeNoise(kBurstMs);
        d.run(20'000);
        EXPECT_FALSE(d.runtime.messages().isEmpty()) << c.during << ": the burst was noticed";
        EXPECT_FALSE(d.runtime.messages().join('|').contains("Disconnecting"))
            << c.during << ": " << qPrintable(d.runtime.messages().join('\n'));
        EXPECT_TRUE(d.port.connected()) << c.during;
        EXPECT_EQ(d.controller.position(), d.s.g_lPosition) << c.during;
        if (c.moveTo) {
            EXPECT_EQ(d.controller.position(), *c.moveTo) << c.during;
        }
    }
}

}  // namespace
