// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "indi/Vector.h"

#include <QString>
#include <QStringList>

// The properties of the focuser device: INDI's standard focuser names,
// which clients recognise without configuration, and the driver's own for
// what the standard has no name for. Values are filled in by the device.
namespace indi::property {

inline const QString kDeviceName = QStringLiteral("VARNO DRAVO");
inline const QString kDriverExec = QStringLiteral("indi_varno_dravo");
// The focuser bit of DRIVER_INTERFACE.
inline constexpr int kFocuserInterface = 1 << 3;

inline const QString kMainGroup = QStringLiteral("Main Control");
inline const QString kInfoGroup = QStringLiteral("General Info");
inline const QString kCompensationGroup = QStringLiteral("Temperature Compensation");
inline const QString kStepsGroup = QStringLiteral("Step Size and Increment");
inline const QString kConnectionGroup = QStringLiteral("Connection");
inline const QString kOptionsGroup = QStringLiteral("Options");
inline const QString kPresetsGroup = QStringLiteral("Presets");

inline const QString kConnection = QStringLiteral("CONNECTION");
inline const QString kConnect = QStringLiteral("CONNECT");
inline const QString kDisconnect = QStringLiteral("DISCONNECT");
inline const QString kDriverInfo = QStringLiteral("DRIVER_INFO");
inline const QString kAbsolutePosition = QStringLiteral("ABS_FOCUS_POSITION");
inline const QString kAbsoluteElement = QStringLiteral("FOCUS_ABSOLUTE_POSITION");
inline const QString kRelativePosition = QStringLiteral("REL_FOCUS_POSITION");
inline const QString kRelativeElement = QStringLiteral("FOCUS_RELATIVE_POSITION");
inline const QString kMotion = QStringLiteral("FOCUS_MOTION");
inline const QString kInward = QStringLiteral("FOCUS_INWARD");
inline const QString kOutward = QStringLiteral("FOCUS_OUTWARD");
inline const QString kMax = QStringLiteral("FOCUS_MAX");
inline const QString kMaxElement = QStringLiteral("FOCUS_MAX_VALUE");
inline const QString kSync = QStringLiteral("FOCUS_SYNC");
inline const QString kSyncElement = QStringLiteral("FOCUS_SYNC_VALUE");
inline const QString kAbort = QStringLiteral("FOCUS_ABORT_MOTION");
inline const QString kAbortElement = QStringLiteral("ABORT");
inline const QString kTemperature = QStringLiteral("FOCUS_TEMPERATURE");
inline const QString kTemperatureElement = QStringLiteral("TEMPERATURE");
inline const QString kTempComp = QStringLiteral("TEMPERATURE_COMPENSATION");
inline const QString kTempCompOn = QStringLiteral("TEMP_COMP_ON");
inline const QString kTempCompOff = QStringLiteral("TEMP_COMP_OFF");
inline const QString kReverse = QStringLiteral("FOCUS_REVERSE_MOTION");
inline const QString kReverseOn = QStringLiteral("INDI_ENABLED");
inline const QString kReverseOff = QStringLiteral("INDI_DISABLED");
inline const QString kBacklashToggle = QStringLiteral("FOCUS_BACKLASH_TOGGLE");
inline const QString kBacklashSteps = QStringLiteral("FOCUS_BACKLASH_STEPS");
inline const QString kBacklashElement = QStringLiteral("FOCUS_BACKLASH_VALUE");
inline const QString kStepSize = QStringLiteral("STEP_SIZE");
inline const QString kStepSizeElement = QStringLiteral("STEP_SIZE_MICRONS");
inline const QString kMaxIncrement = QStringLiteral("MAX_INCREMENT");
inline const QString kMaxIncrementElement = QStringLiteral("MAX_INCREMENT_STEPS");
inline const QString kDevicePort = QStringLiteral("DEVICE_PORT");
inline const QString kDevicePortElement = QStringLiteral("PORT");
inline const QString kSystemPorts = QStringLiteral("SYSTEM_PORTS");
inline const QString kPortScan = QStringLiteral("DEVICE_PORT_SCAN");
inline const QString kPortScanElement = QStringLiteral("SCAN_PORT");
inline const QString kBaudRate = QStringLiteral("DEVICE_BAUD_RATE");
inline const QString kDebug = QStringLiteral("DEBUG");
inline const QString kDebugOn = QStringLiteral("ENABLE");
inline const QString kDebugOff = QStringLiteral("DISABLE");
inline const QString kConfig = QStringLiteral("CONFIG_PROCESS");
inline const QString kConfigLoad = QStringLiteral("CONFIG_LOAD");
inline const QString kConfigSave = QStringLiteral("CONFIG_SAVE");
inline const QString kConfigDefault = QStringLiteral("CONFIG_DEFAULT");
inline const QString kMode = QStringLiteral("FOCUS_MODE");
inline const QString kModeAbsolute = QStringLiteral("FOCUS_MODE_ABSOLUTE");
inline const QString kModeRelative = QStringLiteral("FOCUS_MODE_RELATIVE");
inline const QString kPresets = QStringLiteral("Presets");
inline const QString kPresetGoto = QStringLiteral("Goto");
inline const QString kPresetSave = QStringLiteral("PRESET_SAVE");
inline const QString kPresetDescriptions = QStringLiteral("PRESET_DESCRIPTIONS");
// The elements of the presets' properties, slot 0 first: PRESET_1, "Preset 1", ...
QString presetElement(int slot);
QString presetGotoElement(int slot);
QString presetSaveElement(int slot);
QString presetDescriptionElement(int slot);

// A move may take this long before a client gives up on it, seconds.
inline constexpr double kMoveTimeoutS = 120;

Vector connection();
Vector driverInfo(const QString& version);
Vector absolutePosition();
Vector relativePosition();
Vector motion();
Vector maxPosition();
// Sets the position the controller counts from.
Vector syncPosition();
Vector abort();
Vector temperature();
Vector tempComp();
// The Reverse setting: every move's direction swapped.
Vector reverseMotion();
// Client moves end from one side: on or off, and by how many steps they
// go past (the sign is the side they end toward, positive outward).
Vector backlashToggle();
Vector backlashSteps();
Vector stepSize();
Vector maxIncrement();

// The Connection tab of a serial device: the port's device path, the
// system's ports to pick from, a rescan of them, and the fixed speed.
Vector devicePort();
Vector systemPorts(const QStringList& devicePaths);
Vector portScan();
Vector baudRate();
// The Options tab.
Vector debug();
Vector configProcess();
// The Absolute setting: whether the focuser goes to positions or takes steps.
Vector focusMode();
// A Dravo2's stored positions: their values, a goto and a save per slot,
// and the descriptions a person gave them.
Vector presets(int count);
Vector presetGoto(int count);
Vector presetSave(int count);
Vector presetDescriptions(int count);

}  // namespace indi::property
