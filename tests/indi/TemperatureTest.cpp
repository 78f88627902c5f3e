// SPDX-License-Identifier: GPL-3.0-or-later
// The temperature is a property while a probe answers: defined when one is
// found, kept up to date, deleted when it stops answering.

#include "indi/IndiHarness.h"

#include "driver/Focuser.h"

using namespace indi::property;

namespace {

class IndiTemperature : public ::testing::Test, public IndiHarness {
protected:
    IndiTemperature() : IndiHarness(true, {.model = sim::Model::Plain, .probe = false, .speed = kFastMotor}) {}

    std::vector<SentElement> temperatureAfter(qint64 ms) {
        run(ms);
        return about(take(), kTemperature);
    }
};

}  // namespace

TEST_F(IndiTemperature, AppearsWithTheProbeFollowsItAndGoesWithIt) {
    connect();
    EXPECT_TRUE(temperatureAfter(5000).empty()) << "no probe yet";

    d.controller.setTemperature(12.5);
    d.controller.setProbe(true);
    std::vector<SentElement> sent = temperatureAfter(20'000);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().tag, "defNumberVector");
    EXPECT_DOUBLE_EQ(sent.back().members.value(kTemperatureElement).toDouble(), 12.5);

    d.controller.setTemperature(8);
    sent = temperatureAfter(20'000);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().tag, "setNumberVector");
    EXPECT_DOUBLE_EQ(sent.back().members.value(kTemperatureElement).toDouble(), 8);

    d.controller.setProbe(false);
    sent = temperatureAfter(20'000);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().tag, "delProperty");
}

TEST_F(IndiTemperature, IsGoneWhileNotConnected) {
    d.controller.setProbe(true);
    getProperties();
    newSwitch(kConnection, kConnect);
    ASSERT_FALSE(temperatureAfter(5000).empty());
    newSwitch(kConnection, kDisconnect);
    const std::vector<SentElement> sent = temperatureAfter(1000);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].tag, "delProperty");
}

// The compensation switch shows the host compensation an Alpaca client
// reads as TempComp, and switching it off switches it off.
TEST(IndiTemperatureCompensation, ShowsAndSetsWhatTempCompReads) {
    IndiHarness indi(true, {.model = sim::Model::Plain, .speed = IndiHarness::kFastMotor});
    indi.connect();
    Focuser alpacaClient(indi.d.ctx);
    alpacaClient.setLink(true);
    const auto shown = [&] {
        indi.run(1000);
        const std::vector<SentElement> sent = IndiHarness::about(indi.take(), kTempComp);
        return sent.empty() ? QString() : sent.back().members.value(kTempCompOn);
    };
    EXPECT_FALSE(alpacaClient.TempComp());

    indi.newSwitch(kTempComp, kTempCompOn);
    EXPECT_EQ(shown(), "On");
    EXPECT_TRUE(alpacaClient.TempComp());

    indi.newSwitch(kTempComp, kTempCompOff);
    EXPECT_EQ(shown(), "Off");
    EXPECT_FALSE(alpacaClient.TempComp());
}
