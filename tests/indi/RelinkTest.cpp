// SPDX-License-Identifier: GPL-3.0-or-later
// Headless and in INDI mode a link lost to failures comes back by itself
// once the controller answers, for the clients that still hold it: INDI
// clients see CONNECTION Busy, then Ok, the properties defined again and
// the position at rest.

#include "indi/IndiHarness.h"

#include "core/SettingsKeys.h"
#include "device/Relink.h"
#include "driver/Focuser.h"
#include "platform/SerialPort.h"

#include <functional>

using namespace indi::property;

namespace {

// Long enough for five silent exchanges to drop the link, ms.
constexpr qint64 kDropMs = 30'000;

QStringList statesOf(const std::vector<SentElement>& sent, const QString& property) {
    QStringList states;
    for (const SentElement& e : IndiHarness::about(sent, property)) states << e.tag + ":" + e.state();
    return states;
}

}  // namespace

TEST(IndiRelink, ASilentControllerThatComesBackIsLinkedAgainWithThePositionOk) {
    IndiHarness t;
    Relink relink(t.d.ctx);
    t.connect();
    t.getProperties();
    t.newNumber(kAbsolutePosition, kAbsoluteElement, "20000");
    Interruption mute(t.d.runtime, 1000, [&] { t.d.controller.setMuted(true); });
    t.run(kDropMs);
    ASSERT_FALSE(t.d.ctx.serial.connected()) << "the link was not lost";
    t.take();
    t.d.controller.setMuted(false);
    t.run(2 * Relink::kIntervalMs);
    EXPECT_TRUE(t.d.ctx.serial.connected());
    const std::vector<SentElement> sent = t.take();
    const QStringList connection = statesOf(sent, kConnection);
    EXPECT_TRUE(connection.join(' ').contains("setSwitchVector:Busy setSwitchVector:Ok"))
        << qPrintable(connection.join(' '));
    const QStringList position = statesOf(sent, kAbsolutePosition);
    ASSERT_FALSE(position.empty());
    EXPECT_EQ(position.front(), "defNumberVector:Ok") << qPrintable(position.join(' '));
    EXPECT_TRUE(position.back().endsWith(":Ok")) << qPrintable(position.join(' '));
}

// No attempt is made where the link is not wanted back.
TEST(IndiRelink, NoAttemptWhereTheLinkIsNotWantedBack) {
    struct Case {
        const char* what;
        std::function<void(IndiHarness&)> meanwhile;
        qint64 silentMs;
    };
    const Case cases[] = {
        {"switched off", [](IndiHarness& t) { t.d.profile.preset("RelinkLost", "False", "Link"); }, 0},
        {"the client disconnected", [](IndiHarness& t) { t.newSwitch(kConnection, kDisconnect); }, 0},
        {"silent past the ten minutes", [](IndiHarness&) {}, Relink::kGiveUpMs + Relink::kIntervalMs},
    };
    for (const Case& c : cases) {
        IndiHarness t;
        Relink relink(t.d.ctx);
        t.connect();
        t.d.controller.setMuted(true);
        t.run(kDropMs);
        ASSERT_FALSE(t.d.ctx.serial.connected()) << c.what;
        c.meanwhile(t);
        t.run(c.silentMs);
        t.d.controller.setMuted(false);
        t.run(3 * Relink::kIntervalMs);
        EXPECT_FALSE(t.d.ctx.serial.connected()) << c.what;
    }
}
