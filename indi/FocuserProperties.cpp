// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/FocuserProperties.h"

#include "core/SettingsKeys.h"

#include <limits>

namespace indi::property {

namespace {

Element steps(const QString& name, const QString& label) {
    return {.name = name, .label = label, .step = 1, .format = QStringLiteral("%.0f")};
}

Element choice(const QString& name, const QString& label) {
    return {.name = name, .label = label};
}

Element text(const QString& name, const QString& label, const QString& value = {}) {
    return {.name = name, .label = label, .text = value};
}

// One element per slot, named and labelled by slot number from 1.
std::vector<Element> perSlot(int count, QString (*name)(int), const QString& label,
                             Element (*make)(const QString&, const QString&)) {
    std::vector<Element> elements;
    for (int slot = 0; slot < count; ++slot) elements.push_back(make(name(slot), label.arg(slot + 1)));
    return elements;
}

}  // namespace

Vector connection() {
    return {.kind = Kind::Switch,
            .name = kConnection,
            .label = "Connection",
            .group = kMainGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::OneOfMany,
            .elements = {choice(kConnect, "Connect"), {.name = kDisconnect, .label = "Disconnect", .on = true}},
            .timeout = 60};
}

QString presetElement(int slot) {
    return QStringLiteral("PRESET_%1").arg(slot + 1);
}

QString presetGotoElement(int slot) {
    return QStringLiteral("Preset %1").arg(slot + 1);
}

QString presetSaveElement(int slot) {
    return QStringLiteral("SAVE_%1").arg(slot + 1);
}

QString presetDescriptionElement(int slot) {
    return QStringLiteral("DESCRIPTION_%1").arg(slot + 1);
}

Vector driverInfo(const QString& version) {
    return {.kind = Kind::Text,
            .name = kDriverInfo,
            .label = "Driver Info",
            .group = kInfoGroup,
            .perm = Perm::ReadOnly,
            .elements = {text("DRIVER_NAME", "Name", kDeviceName), text("DRIVER_EXEC", "Exec", kDriverExec),
                         text("DRIVER_VERSION", "Version", version),
                         text("DRIVER_INTERFACE", "Interface", QString::number(kFocuserInterface))}};
}

Vector absolutePosition() {
    return {.kind = Kind::Number,
            .name = kAbsolutePosition,
            .label = "Absolute Position",
            .group = kMainGroup,
            .perm = Perm::ReadWrite,
            .elements = {steps(kAbsoluteElement, "Steps")},
            .timeout = kMoveTimeoutS};
}

Vector relativePosition() {
    return {.kind = Kind::Number,
            .name = kRelativePosition,
            .label = "Relative Position",
            .group = kMainGroup,
            .perm = Perm::ReadWrite,
            .elements = {steps(kRelativeElement, "Steps")},
            .timeout = kMoveTimeoutS};
}

Vector motion() {
    return {.kind = Kind::Switch,
            .name = kMotion,
            .label = "Direction",
            .group = kMainGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::OneOfMany,
            .elements = {{.name = kInward, .label = "Focus In", .on = true}, choice(kOutward, "Focus Out")}};
}

// Any travel the setup dialog takes.
Vector maxPosition() {
    Element max = steps(kMaxElement, "Steps");
    max.min = 1;
    max.max = std::numeric_limits<qint32>::max();
    return {.kind = Kind::Number,
            .name = kMax,
            .label = "Max. Position",
            .group = kMainGroup,
            .perm = Perm::ReadWrite,
            .elements = {max}};
}

Vector syncPosition() {
    return {.kind = Kind::Number,
            .name = kSync,
            .label = "Sync",
            .group = kMainGroup,
            .perm = Perm::ReadWrite,
            .elements = {steps(kSyncElement, "Steps")}};
}

Vector abort() {
    return {.kind = Kind::Switch,
            .name = kAbort,
            .label = "Abort Motion",
            .group = kMainGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::AtMostOne,
            .elements = {choice(kAbortElement, "Abort")}};
}

Vector temperature() {
    return {.kind = Kind::Number,
            .name = kTemperature,
            .label = "Temperature",
            .group = kMainGroup,
            .perm = Perm::ReadOnly,
            .elements = {{.name = kTemperatureElement, .label = "Celsius", .min = -100, .max = 100, .format = "%.2f"}}};
}

Vector tempComp() {
    return {.kind = Kind::Switch,
            .name = kTempComp,
            .label = "Compensation",
            .group = kCompensationGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::OneOfMany,
            .elements = {choice(kTempCompOn, "On"), {.name = kTempCompOff, .label = "Off", .on = true}}};
}

Vector reverseMotion() {
    return {.kind = Kind::Switch,
            .name = kReverse,
            .label = "Reverse Motion",
            .group = kMainGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::OneOfMany,
            .elements = {choice(kReverseOn, "Enabled"), {.name = kReverseOff, .label = "Disabled", .on = true}}};
}

Vector backlashToggle() {
    return {.kind = Kind::Switch,
            .name = kBacklashToggle,
            .label = "Backlash",
            .group = kMainGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::OneOfMany,
            .elements = {choice(kReverseOn, "Enabled"), {.name = kReverseOff, .label = "Disabled", .on = true}}};
}

Vector backlashSteps() {
    Element value = steps(kBacklashElement, "Steps");
    value.min = -setting::kMaxClientBacklash;
    value.max = setting::kMaxClientBacklash;
    return {.kind = Kind::Number,
            .name = kBacklashSteps,
            .label = "Backlash",
            .group = kMainGroup,
            .perm = Perm::ReadWrite,
            .elements = {value}};
}

Vector stepSize() {
    return {.kind = Kind::Number,
            .name = kStepSize,
            .label = "Step Size",
            .group = kStepsGroup,
            .perm = Perm::ReadOnly,
            .elements = {{.name = kStepSizeElement, .label = "Microns", .max = 1e6, .format = "%.2f"}}};
}

Vector maxIncrement() {
    return {.kind = Kind::Number,
            .name = kMaxIncrement,
            .label = "Max. Increment",
            .group = kStepsGroup,
            .perm = Perm::ReadOnly,
            .elements = {steps(kMaxIncrementElement, "Steps")}};
}

Vector devicePort() {
    return {.kind = Kind::Text,
            .name = kDevicePort,
            .label = "Ports",
            .group = kConnectionGroup,
            .perm = Perm::ReadWrite,
            .elements = {text(kDevicePortElement, "Port")},
            .timeout = 60};
}

// Named by device path, as a client sets DEVICE_PORT from them; shown by
// the last part of it.
Vector systemPorts(const QStringList& devicePaths) {
    Vector v{.kind = Kind::Switch,
             .name = kSystemPorts,
             .label = "System Ports",
             .group = kConnectionGroup,
             .perm = Perm::ReadWrite,
             .rule = Rule::AtMostOne};
    for (const QString& path : devicePaths) v.elements.push_back(choice(path, path.section(u'/', -1)));
    return v;
}

Vector portScan() {
    return {.kind = Kind::Switch,
            .name = kPortScan,
            .label = "Refresh",
            .group = kConnectionGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::AtMostOne,
            .elements = {choice(kPortScanElement, "Scan Ports")}};
}

// The controller speaks at one speed only.
Vector baudRate() {
    return {.kind = Kind::Switch,
            .name = kBaudRate,
            .label = "Baud Rate",
            .group = kConnectionGroup,
            .perm = Perm::ReadOnly,
            .rule = Rule::OneOfMany,
            .elements = {{.name = QStringLiteral("9600"), .label = QStringLiteral("9600"), .on = true}}};
}

Vector debug() {
    return {.kind = Kind::Switch,
            .name = kDebug,
            .label = "Debug",
            .group = kOptionsGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::OneOfMany,
            .elements = {choice(kDebugOn, "Enable"), {.name = kDebugOff, .label = "Disable", .on = true}}};
}

Vector configProcess() {
    return {.kind = Kind::Switch,
            .name = kConfig,
            .label = "Configuration",
            .group = kOptionsGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::AtMostOne,
            .elements = {choice(kConfigLoad, "Load"), choice(kConfigSave, "Save"), choice(kConfigDefault, "Default")}};
}

Vector focusMode() {
    return {.kind = Kind::Switch,
            .name = kMode,
            .label = "Focuser Type",
            .group = kOptionsGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::OneOfMany,
            .elements = {choice(kModeAbsolute, "Absolute"), {.name = kModeRelative, .label = "Relative", .on = true}}};
}

Vector presets(int count) {
    return {.kind = Kind::Number,
            .name = kPresets,
            .label = "Presets",
            .group = kPresetsGroup,
            .perm = Perm::ReadOnly,
            .elements = perSlot(count, presetElement, "Preset %1", steps)};
}

Vector presetGoto(int count) {
    return {.kind = Kind::Switch,
            .name = kPresetGoto,
            .label = "Goto",
            .group = kPresetsGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::AtMostOne,
            .elements = perSlot(count, presetGotoElement, "Preset %1", choice),
            .timeout = kMoveTimeoutS};
}

Vector presetSave(int count) {
    return {.kind = Kind::Switch,
            .name = kPresetSave,
            .label = "Save Position",
            .group = kPresetsGroup,
            .perm = Perm::ReadWrite,
            .rule = Rule::AtMostOne,
            .elements = perSlot(count, presetSaveElement, "Save %1", choice)};
}

Vector presetDescriptions(int count) {
    return {.kind = Kind::Text,
            .name = kPresetDescriptions,
            .label = "Descriptions",
            .group = kPresetsGroup,
            .perm = Perm::ReadWrite,
            .elements = perSlot(count, presetDescriptionElement, "Preset %1",
                                [](const QString& name, const QString& label) { return text(name, label); })};
}

}  // namespace indi::property
