#pragma once

#include "indi/Vector.h"

#include <QString>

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
inline const QString kStepSize = QStringLiteral("STEP_SIZE");
inline const QString kStepSizeElement = QStringLiteral("STEP_SIZE_MICRONS");
inline const QString kMaxIncrement = QStringLiteral("MAX_INCREMENT");
inline const QString kMaxIncrementElement = QStringLiteral("MAX_INCREMENT_STEPS");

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
Vector stepSize();
Vector maxIncrement();

}  // namespace indi::property
