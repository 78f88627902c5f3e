// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Protocol.h"

#include <gtest/gtest.h>

namespace {

using namespace protocol;

TEST(Protocol, CommandTexts) {
    const std::pair<QByteArray, const char*> cases[] = {
        {setPosition(1234), ":CP+001234#"},
        {setPosition(-1234), ":CP-001234#"},
        {setPosition(0), ":CP+000000#"},
        {stepTime(50), ":CO050#"},
        {stepTimeOff(10), ":CF010#"},
        {maxStepRate(10), ":CS010#"},
        {phaseOrder(0), ":CW0#"},
        {coilsOff(true), ":CC1#"},
        {coilsOff(false), ":CC0#"},
        {coilsOffUnterminated(true), ":CC1"},
        {compAveraging(5), ":TC05#"},
        {compMode(2), ":TA2"},
        {compTemperatureStep(15), ":TT+015#"},
        {compTemperatureStep(-15), ":TT-015#"},
        {compTemperatureStep(0), ":TT+000#"},
        {compSteps(20), ":TS020#"},
        {compBacklash(5), ":TB005#"},
        {move(1, 0, 20), ":F10020#"},
        {move(0, 0, 20), ":F00020#"},
        {move(1, 1, 20), ":F11020#"},
        {move(1, 0, 1500), ":F101500#"},
        {storePosition(2), ":CQ2"},
        {readStoredPosition(2), ":RQ2"},
        {gotoStoredPosition(4), ":G4"},
    };
    for (const auto& [built, expected] : cases) EXPECT_EQ(built, QByteArray(expected));
    EXPECT_EQ(kPrimeForManual, ":TA0#");
}

TEST(Protocol, StepModeDigitFullTorqueWins) {
    EXPECT_EQ(stepModeDigit(false, false), 0);
    EXPECT_EQ(stepModeDigit(true, false), 1);
    EXPECT_EQ(stepModeDigit(false, true), 2);
    EXPECT_EQ(stepModeDigit(true, true), 2);
}

TEST(Protocol, RepliesParseAsSignedDecimals) {
    EXPECT_EQ(parseNumber("+020000"), 20000);
    EXPECT_EQ(parseNumber("-001234"), -1234);
    EXPECT_EQ(parseNumber("0215"), 215);
    EXPECT_EQ(parseTenths("0215"), 21.5);
    EXPECT_EQ(parseTenths("-015"), -1.5);
    for (const char* bad : {"????", "", "-", "12a4", "+-12", "1.5"}) EXPECT_EQ(parseNumber(bad), std::nullopt) << bad;
}

}  // namespace
