// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/FieldValidation.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using setup::Field;
using setup::kRefused;

struct Case {
    Field field;
    const char* typed;
    double value;
    std::optional<QString> boxText;
    QStringList messages;
};

const QString kMaxPos = "invalid input in Maximum Position";
const QString kMaxPosRange = "invalid input in Maximum Position, must be > 0";
const QString kMaxInc = "invalid input in Max Increment, must be 1000 > MaxInc > 0";
const QString kRateRange = "Invalid input in Max Step Rate time, must be: 1 <= MaxStepRate <= 255, now set to 10";
const QString kRateNaN = "invalid input in Max Step Rate time, must be: 1 <= MaxStepRate <= 255, now set to 10";
const QString kOff = "invalid input in OFF time, must be: 1 <= OFFtime <= 250";
const QString kPhase = "invalid input in Phase select, 0 through 3";
const QString kAvg = "invalid input in Temp Avg Count";
const QString kAvgRange = "invalid input in Temp Avg Count, must be 1 through 300";

// For each property: not a number, out of range, both bounds, accepted.
const Case kCases[] = {
    {Field::MaxStep, "12.5", 12, {}, {}},
    {Field::MaxStep, "13.5", 14, {}, {}},
    {Field::MaxStep, "0", kRefused, {}, {kMaxPosRange}},
    {Field::MaxStep, "abc", kRefused, "36000", {kMaxPos, kMaxPosRange}},
    {Field::MaxStep, "", kRefused, "36000", {kMaxPos, kMaxPosRange}},
    {Field::MaxStep, "99999999999", kRefused, "36000", {kMaxPos, kMaxPosRange}},
    {Field::MaxInc, "1", 1, {}, {}},
    {Field::MaxInc, "999", 999, {}, {}},
    {Field::MaxInc, "1000", kRefused, "999", {kMaxInc}},
    {Field::MaxInc, "0", kRefused, "40", {kMaxInc}},
    {Field::MaxInc, "-5", kRefused, "40", {kMaxInc}},
    {Field::MaxInc, "x", kRefused, "40", {kMaxInc, kMaxInc}},
    {Field::FastModeDelay, "255", 255, {}, {}},
    {Field::FastModeDelay, "0.5", 0.5, {}, {}},
    {Field::FastModeDelay, "255.5", kRefused, "10", {kRateRange}},
    {Field::FastModeDelay, "0", kRefused, "10", {kRateRange}},
    {Field::FastModeDelay, "fast", kRefused, "10", {kRateNaN, kRateRange}},
    {Field::StepTimeOff, "250", 250, {}, {}},
    {Field::StepTimeOff, "251", kRefused, "15", {kOff}},
    {Field::StepTimeOff, "", kRefused, "15", {kOff, kOff}},
    {Field::StepSize, "2.6", 2.6, {}, {}},
    {Field::StepSize, "0", kRefused, "10", {"invalid input in StepSize, must be > 0"}},
    {Field::StepSize, "?", kRefused, "10", {"invalid input in StepSize", "invalid input in StepSize, must be > 0"}},
    {Field::PhaseSelect, "0", 0, {}, {}},
    {Field::PhaseSelect, "3", 3, {}, {}},
    {Field::PhaseSelect, "4", kRefused, "0", {kPhase}},
    {Field::PhaseSelect, "", kRefused, "0", {kPhase, kPhase}},
    {Field::TempCur, "-12.5", -12.5, {}, {}},
    {Field::TempCur, "warm", kRefused, {}, {"invalid input in Current Temp"}},
    {Field::TempMax, "0.25", 0.25, {}, {}},
    {Field::TempMax, "0", kRefused, "5", {"invalid input in Delta T, must be > 0"}},
    {Field::TempMax, "d", kRefused, "5", {"invalid input in Delta T", "invalid input in Delta T, must be > 0"}},
    {Field::TempAvgCnt, "1", 1, {}, {}},
    {Field::TempAvgCnt, "300", 300, {}, {}},
    {Field::TempAvgCnt, "301", kRefused, {}, {kAvgRange}},
    {Field::TempAvgCnt, "n", kRefused, {}, {kAvg, kAvgRange}},
    {Field::BacklashComp, "-5", -5, {}, {}},
    {Field::BacklashComp, "-9999", kRefused, {}, {}},
    {Field::BacklashComp, "b", kRefused, {}, {"invalid input in Backlash steps"}},
    {Field::TempSteps, "1", 1, {}, {}},
    {Field::TempSteps, "0", kRefused, {}, {"invalid input in Steps/DeltaT, must be > 0"}},
    {Field::TempSteps,
     "s",
     kRefused,
     {},
     {"invalid input in Steps/DeltaT", "invalid input in Steps/DeltaT, must be > 0"}},
};

TEST(FieldValidation, EachBoxReadsAsItsRulesSay) {
    for (const Case& c : kCases) {
        const setup::FieldRead read = setup::readField(c.field, c.typed);
        const std::string what = std::to_string(int(c.field)) + " \"" + c.typed + "\"";
        EXPECT_EQ(read.value, c.value) << what;
        EXPECT_EQ(read.boxText, c.boxText) << what;
        EXPECT_EQ(read.messages, c.messages) << what;
    }
}

const QString kRaised = "Step Time On must be: MaxStepRate <= StepTime <= 250, now set to MaxStepRate";
const QString kStepNaN = "invalid input in Step Time On, must be MaxStepRate <= StepTime <= 250, now set to 73";
const QString kStepRange = "invalid input in Step Time On, must be: MaxStepRate <= StepTime <= 250, now set to 73";

TEST(FieldValidation, StepTimeIsRaisedToTheStoredMaxStepRateThenChecked) {
    struct StepCase {
        const char* typed;
        qint32 fastModeDelay;
        double value;
        std::optional<QString> boxText;
        QStringList messages;
    };
    const StepCase cases[] = {
        {"50", 10, 50, {}, {}},
        {"250", 10, 250, {}, {}},
        {"5", 10, 10, {}, {kRaised}},
        {"x", 10, 10, "73", {kStepNaN, kRaised}},
        {"251", 10, kRefused, "73", {kStepRange}},
        {"100", 251, kRefused, "73", {kRaised, kStepRange}},
    };
    for (const StepCase& c : cases) {
        const setup::FieldRead read = setup::readStepTime(c.typed, c.fastModeDelay);
        EXPECT_EQ(read.value, c.value) << c.typed;
        EXPECT_EQ(read.boxText, c.boxText) << c.typed;
        EXPECT_EQ(read.messages, c.messages) << c.typed;
    }
}

}  // namespace
