#include "indi/FocuserProperties.h"

namespace indi::property {

namespace {

Element steps(const QString& name, const QString& label) {
    return {.name = name, .label = label, .step = 1, .format = QStringLiteral("%.0f")};
}

Element choice(const QString& name, const QString& label) {
    return {.name = name, .label = label};
}

}  // namespace

Vector connection() {
    return {.kind = Kind::Switch, .name = kConnection, .label = "Connection", .group = kMainGroup,
            .perm = Perm::ReadWrite, .rule = Rule::OneOfMany,
            .elements = {choice(kConnect, "Connect"), {.name = kDisconnect, .label = "Disconnect", .on = true}},
            .timeout = 60};
}

Vector driverInfo(const QString& version) {
    auto text = [](const QString& name, const QString& label, const QString& value) {
        return Element{.name = name, .label = label, .text = value};
    };
    return {.kind = Kind::Text, .name = kDriverInfo, .label = "Driver Info", .group = kInfoGroup,
            .perm = Perm::ReadOnly,
            .elements = {text("DRIVER_NAME", "Name", kDeviceName), text("DRIVER_EXEC", "Exec", kDriverExec),
                         text("DRIVER_VERSION", "Version", version),
                         text("DRIVER_INTERFACE", "Interface", QString::number(kFocuserInterface))}};
}

Vector absolutePosition() {
    return {.kind = Kind::Number, .name = kAbsolutePosition, .label = "Absolute Position",
            .group = kMainGroup, .perm = Perm::ReadWrite, .elements = {steps(kAbsoluteElement, "Steps")},
            .timeout = kMoveTimeoutS};
}

Vector relativePosition() {
    return {.kind = Kind::Number, .name = kRelativePosition, .label = "Relative Position",
            .group = kMainGroup, .perm = Perm::ReadWrite, .elements = {steps(kRelativeElement, "Steps")},
            .timeout = kMoveTimeoutS};
}

Vector motion() {
    return {.kind = Kind::Switch, .name = kMotion, .label = "Direction", .group = kMainGroup,
            .perm = Perm::ReadWrite, .rule = Rule::OneOfMany,
            .elements = {{.name = kInward, .label = "Focus In", .on = true}, choice(kOutward, "Focus Out")}};
}

Vector maxPosition() {
    return {.kind = Kind::Number, .name = kMax, .label = "Max. Position", .group = kMainGroup,
            .perm = Perm::ReadOnly, .elements = {steps(kMaxElement, "Steps")}};
}

Vector syncPosition() {
    return {.kind = Kind::Number, .name = kSync, .label = "Sync", .group = kMainGroup, .perm = Perm::ReadWrite,
            .elements = {steps(kSyncElement, "Steps")}};
}

Vector abort() {
    return {.kind = Kind::Switch, .name = kAbort, .label = "Abort Motion", .group = kMainGroup,
            .perm = Perm::ReadWrite, .rule = Rule::AtMostOne, .elements = {choice(kAbortElement, "Abort")}};
}

Vector temperature() {
    return {.kind = Kind::Number, .name = kTemperature, .label = "Temperature", .group = kMainGroup,
            .perm = Perm::ReadOnly,
            .elements = {{.name = kTemperatureElement, .label = "Celsius", .min = -100, .max = 100,
                          .format = "%.2f"}}};
}

Vector tempComp() {
    return {.kind = Kind::Switch, .name = kTempComp, .label = "Compensation", .group = kCompensationGroup,
            .perm = Perm::ReadWrite, .rule = Rule::OneOfMany,
            .elements = {choice(kTempCompOn, "On"), {.name = kTempCompOff, .label = "Off", .on = true}}};
}

Vector reverseMotion() {
    return {.kind = Kind::Switch, .name = kReverse, .label = "Reverse Motion", .group = kMainGroup,
            .perm = Perm::ReadWrite, .rule = Rule::OneOfMany,
            .elements = {choice(kReverseOn, "Enabled"), {.name = kReverseOff, .label = "Disabled", .on = true}}};
}

Vector stepSize() {
    return {.kind = Kind::Number, .name = kStepSize, .label = "Step Size", .group = kStepsGroup,
            .perm = Perm::ReadOnly,
            .elements = {{.name = kStepSizeElement, .label = "Microns", .max = 1e6, .format = "%.2f"}}};
}

Vector maxIncrement() {
    return {.kind = Kind::Number, .name = kMaxIncrement, .label = "Max. Increment", .group = kStepsGroup,
            .perm = Perm::ReadOnly, .elements = {steps(kMaxIncrementElement, "Steps")}};
}

}  // namespace indi::property
