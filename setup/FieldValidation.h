// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How the setup dialog reads its number boxes: plain functions of the text
// typed (and, for the step time, the stored MaxStepRate), with no window.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace setup {

// What a refused entry reads as; the flows show the dialog again on it.
inline constexpr double kRefused = -9999;

// The number boxes read through a validating property.
enum class Field {
    MaxStep,
    MaxInc,
    FastModeDelay,
    StepTimeOff,
    StepSize,
    PhaseSelect,
    TempCur,
    TempMax,
    TempAvgCnt,
    BacklashComp,
    TempSteps,
};

// The outcome of reading one box: its value (kRefused when refused), the
// text the box shows afterwards when that changes, and the messages the
// person is shown, in order.
struct FieldRead {
    double value = kRefused;
    std::optional<QString> boxText;
    QStringList messages;

    bool refused() const { return value == kRefused; }
};

// A text that is not a number (an empty box included) takes the field's
// not-a-number path and then its range test, which the marker fails
// wherever there is a range. Whole-number fields round a fraction half to even.
FieldRead readField(Field field, const QString& text);
// Step Time On: raised to the stored MaxStepRate when below it, then
// checked against 1 to 250.
FieldRead readStepTime(const QString& text, qint32 fastModeDelay);

}  // namespace setup
