// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/FieldValidation.h"

#include "core/Text.h"

#include <functional>

namespace setup {

namespace {

// One box's rules. An empty action text leaves the box as it is.
struct Rule {
    bool whole;
    // Valid values; empty when every number is valid.
    std::function<bool(double)> inRange;
    std::function<QString(double)> outOfRangeText;
    QString outOfRangeMessage;
    QString notANumberText;
    QString notANumberMessage;
};

QString keep(double) {
    return {};
}

std::function<QString(double)> setTo(const char* text) {
    return [text](double) { return QString::fromLatin1(text); };
}

std::function<bool(double)> above(double low) {
    return [low](double v) { return v > low; };
}

std::function<bool(double)> between(double low, double high) {
    return [low, high](double v) { return v >= low && v <= high; };
}

Rule ruleFor(Field field) {
    switch (field) {
    case Field::MaxStep:
        return {true,    above(0),
                keep,    "invalid input in Maximum Position, must be > 0",
                "36000", "invalid input in Maximum Position"};
    case Field::MaxInc: {
        const QString message = "invalid input in Max Increment, must be 1000 > MaxInc > 0";
        return {true, between(1, 999), [](double v) { return v <= 0 ? "40" : "999"; }, message, "40", message};
    }
    case Field::FastModeDelay:
        return {false,       [](double v) { return v > 0 && v <= 255; },
                setTo("10"), "Invalid input in Max Step Rate time, must be: 1 <= MaxStepRate <= 255, now set to 10",
                "10",        "invalid input in Max Step Rate time, must be: 1 <= MaxStepRate <= 255, now set to 10"};
    case Field::StepTimeOff: {
        const QString message = "invalid input in OFF time, must be: 1 <= OFFtime <= 250";
        return {false, [](double v) { return v > 0 && v <= 250; }, setTo("15"), message, "15", message};
    }
    case Field::StepSize:
        return {
            false, above(0), setTo("10"), "invalid input in StepSize, must be > 0", "10", "invalid input in StepSize"};
    case Field::PhaseSelect: {
        const QString message = "invalid input in Phase select, 0 through 3";
        return {true, between(0, 3), setTo("0"), message, "0", message};
    }
    case Field::TempCur: return {false, {}, keep, {}, {}, "invalid input in Current Temp"};
    case Field::TempMax:
        return {false, above(0), setTo("5"), "invalid input in Delta T, must be > 0", "5", "invalid input in Delta T"};
    case Field::TempAvgCnt:
        return {true, between(1, 300),
                keep, "invalid input in Temp Avg Count, must be 1 through 300",
                {},   "invalid input in Temp Avg Count"};
    case Field::BacklashComp: return {true, {}, keep, {}, {}, "invalid input in Backlash steps"};
    case Field::TempSteps: break;
    }
    return {true, above(0), keep, "invalid input in Steps/DeltaT, must be > 0", {}, "invalid input in Steps/DeltaT"};
}

std::optional<double> number(const QString& text, bool whole) {
    if (!whole) return text::toReal(text);
    if (const auto value = text::toWhole(text)) return double(*value);
    return std::nullopt;
}

void setBox(FieldRead& read, const QString& text) {
    if (!text.isEmpty()) read.boxText = text;
}

}  // namespace

FieldRead readField(Field field, const QString& text) {
    const Rule rule = ruleFor(field);
    FieldRead read;
    const auto value = number(text, rule.whole);
    if (!value) {
        setBox(read, rule.notANumberText);
        read.messages << rule.notANumberMessage;
        if (!rule.inRange) return read;
    }
    read.value = value.value_or(kRefused);
    if (rule.inRange && !rule.inRange(read.value)) {
        setBox(read, rule.outOfRangeText(read.value));
        read.messages << rule.outOfRangeMessage;
        read.value = kRefused;
    }
    return read;
}

FieldRead readStepTime(const QString& text, qint32 fastModeDelay) {
    FieldRead read;
    double value = kRefused;
    if (const auto typed = text::toWhole(text)) {
        value = *typed;
    } else {
        read.boxText = "73";
        read.messages << "invalid input in Step Time On, must be MaxStepRate <= StepTime <= 250, "
                         "now set to 73";
    }
    if (value < fastModeDelay) {
        value = fastModeDelay;
        read.messages << "Step Time On must be: MaxStepRate <= StepTime <= 250, now set to MaxStepRate";
    }
    if (value < 1 || value > 250) {
        read.boxText = "73";
        read.messages << "invalid input in Step Time On, must be: MaxStepRate <= StepTime <= 250, "
                         "now set to 73";
        return read;
    }
    read.value = value;
    return read;
}

}  // namespace setup
