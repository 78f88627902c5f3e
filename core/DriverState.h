// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

class Profile;
class SerialPort;

// What a Dravo2 keeps, as its replies came (the windows show them as
// read); empty until a connection reads them.
struct Dravo2Values {
    // The stored positions: the one count the forms, the settings keys and
    // the state are sized by.
    static constexpr int kSlots = 5;
    // The controller on the link answered as a Dravo2 when it was connected.
    bool present = false;
    std::array<QString, kSlots> storedPositions;
    QString compTemperatureStep;
    QString compSteps;
    QString compBacklash;
    QString compMode;  // "0" off, "1" manual, "2" automatic
    QString compAveraging;
    // Degrees Celsius of the controller's last compensation; nothing when
    // the last read of it failed.
    std::optional<double> lastCompTemperature;

    // The controller runs its own compensation, manual or automatic.
    bool compensating() const { return compMode == u"1" || compMode == u"2"; }
};

// The one record of shared driver state. Every part of the driver reads and
// writes these fields directly; the names keep the driver's own prefixes
// (g_ + type letter) so that code and documentation speak the same language.
struct DriverState {
    // Platform objects, set at start-up and held for the life of the process.
    SerialPort* g_oSerial = nullptr;
    Profile* g_oProfile = nullptr;

    // Settings mirrored from the settings store.
    bool g_bAbsolute = false;
    bool g_bSynchronous = false;
    bool g_bCentigrade = false;
    bool g_bReverse = false;
    bool g_bHalfStep = false;
    bool g_bFullTorque = false;
    bool g_bCoilsOff = false;
    qint32 g_lMaxInc = 0;
    // Client moves end from one side (INDI's FOCUS_BACKLASH_*): on, and by
    // how many steps a move from the other side goes past its target; the
    // sign is the side every move ends toward (positive: outward).
    bool clientBacklash = false;
    qint32 clientBacklashSteps = 0;
    qint32 g_lMaxStep = 0;
    qint32 g_lManMaxStep = 0;
    qint32 g_lStepTime = 0;
    qint32 g_lPhaseSelect = 0;
    qint32 g_lStepTimeOff = 0;
    qint32 g_lFastModeDelay = 0;
    bool g_bFastMode = false;
    qint32 g_lPosition = 0;
    double g_dStepSize = 0;
    double g_dTemp = 0;
    bool g_bAlwaysOnTop = false;
    bool g_bAdvancedSetup = false;
    bool g_bCanTemp = false;
    bool g_bCanStepSize = false;
    bool g_bCanHalt = false;
    bool g_bBacklashDir = false;
    double g_dTempMax = 0;
    qint32 g_lTempAvgCnt = 0;
    qint32 g_lBacklashComp = 0;
    qint32 g_lTempSteps = 0;

    // Copies of the settings last sent to the controller; the poll loop
    // resends a setting whenever it differs from its copy.
    qint32 g_lStepTimeLast = 0;
    qint32 g_lPhaseSelectLast = 0;
    qint32 g_lStepTimeOffLast = 0;
    qint32 g_lFastModeDelayLast = 0;
    bool g_bCoilsOffLast = false;

    // Link, motion and client state.
    bool g_bLinked = false;
    // These three are written by device/ClientMoves alone: the poll loop's
    // busy flag, and the client move that waits and its target.
    bool g_bmoving = false;
    bool g_bMovePending = false;
    qint32 g_lMoveTarget = 0;
    qint32 g_lLastMoveDelta = 0;
    qint32 g_lLastButton = 0;
    qint32 g_lCompDir = 0;
    qint32 g_lLastCompDir = 0;
    qint32 g_lLastMoveDir = 0;
    qint16 g_iPollCount = 0;
    qint16 g_iUserCount = 0;
    bool g_bStandalone = false;

    // Temperature and compensation state.
    bool g_bTempComp = false;
    bool g_bTempCompActive = false;
    bool g_bAllowTempComp = false;
    double g_dTemperature = 0;
    std::array<double, 301> g_adTempReadings{};
    qint32 g_lTempIndex = 1;
    double g_dTempAvgCnt = 0;
    double g_dLastCompTemp = 0;

    // Facts read from a Dravo2.
    Dravo2Values dravo2;
};

// Largest number of temperature readings averaged (slots 1 to 300 of the table).
inline constexpr qint32 kMaxTempAvgCnt = 300;

// Temperature markers.
inline constexpr double kNoReading = -99.9;  // port closed or sensor lost
inline constexpr double kNoSensor = -88.8;   // the probe found no sensor
