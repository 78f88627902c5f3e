// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/PollCycle.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "core/Text.h"
#include "core/Trace.h"
#include "device/Dravo2.h"
#include "device/EventGuard.h"
#include "device/Exchange.h"
#include "device/Gate.h"
#include "device/LinkFailure.h"
#include "device/MoveEngine.h"
#include "device/PollTimer.h"
#include "device/Protocol.h"
#include "device/Temperature.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr qint16 kSlowPollTicks = 1000 / 10;  // every 100th tick, about once a second

enum class Tick { Continue, End };

void moveForButton(DriverContext& ctx, ButtonCode code) {
    const DriverState& s = ctx.state;
    const qint32 step = s.g_lManMaxStep;
    if (code == ButtonCode::In || code == ButtonCode::ContinuousIn)
        MoveFocuser(ctx, s.g_bAbsolute ? s.g_lPosition - step : -step, MoveKind::HandBox);
    else if (code == ButtonCode::Out || code == ButtonCode::ContinuousOut)
        MoveFocuser(ctx, s.g_bAbsolute ? s.g_lPosition + step : step, MoveKind::HandBox);
}

// A changed setting sent; out of line, as the tick runs on every 10 ms
// and almost never has one.
template <typename T, typename Command>
[[gnu::noinline]] void sendSetting(DriverContext& ctx, T current, T& lastSent, Command command) {
    if (!ctx.serial.connected()) return;
    try {
        sendCommand(ctx, command(current));
        lastSent = current;
    } catch (const SerialError&) {
        // Left unsent; the next tick tries again.
    }
}

template <typename T, typename Command>
void pushSetting(DriverContext& ctx, T current, T& lastSent, Command command) {
    if (current != lastSent) sendSetting(ctx, current, lastSent, command);
}

void pushChangedSettings(DriverContext& ctx) {
    DriverState& s = ctx.state;
    pushSetting(ctx, s.g_lStepTime, s.g_lStepTimeLast, protocol::stepTime);
    pushSetting(ctx, s.g_lPhaseSelect, s.g_lPhaseSelectLast, protocol::phaseOrder);
    pushSetting(ctx, s.g_lStepTimeOff, s.g_lStepTimeOffLast, protocol::stepTimeOff);
    pushSetting(ctx, s.g_lFastModeDelay, s.g_lFastModeDelayLast, protocol::maxStepRate);
    pushSetting(ctx, s.g_bCoilsOff, s.g_bCoilsOffLast, protocol::coilsOffUnterminated);
}

const QString kKnownSensorRetry = QStringLiteral("VARNO DRAVO did not respond to read temp1 command on Comm Port = ");
const QString kKnownSensorDrop = QStringLiteral("VARNO DRAVO did not respond to read temp2 command on Comm Port = ");
const RetryPolicy kProbeFailure{"VARNO DRAVO did not respond to read temp3 command on Comm Port = ",
                                "VARNO DRAVO did not respond to read temp4 command on Comm Port = "};

void showSensor(DriverContext& ctx, bool found) {
    DriverState& s = ctx.state;
    s.g_bCanTemp = s.g_bTempComp = found;
    ctx.view().showSensorFound(found);
}

void flushAfterFailedRead(DriverContext& ctx) {
    try {
        ctx.serial.clearBuffers();
        recover(ctx);
        ctx.serial.clearBuffers();
    } catch (const SerialError&) {}
}

struct SensorRead {
    QByteArray reply;               // the ":RT" reply; empty when it failed
    std::optional<double> celsius;  // the reply as a reading, parsed once
    bool failed = false;            // an exchange failed, the ":RI" read too
    bool garbled = false;           // the ":RT" reply came, but not as a reading

    bool usable() const { return celsius || reply == protocol::kNoSensorReply; }
};

// The ":RT" reply (and, while the controller's compensation panel is live,
// the ":RI" read).
SensorRead readSensorReply(DriverContext& ctx) {
    SensorRead read;
    try {
        read.reply = query(ctx, protocol::kReadTemperature, protocol::kTemperatureReply,
                           protocol::ReplyShape::Temperature, kReplyPauseMs);
        read.celsius = protocol::parseTenths(read.reply);
        read.garbled = !read.usable();
        if (ctx.view().compensationPanelLive()) {
            sendCommand(ctx, protocol::kReadLastCompTemperature);
            ctx.gate.wait(kReplyPauseMs);
            showLastCompTemperature(ctx);
        }
    } catch (const SerialError& e) {
        read.failed = true;
        read.garbled = read.reply.isEmpty() && failedReply(e) == FailedReply::Garbled;
    }
    return read;
}

// The retry its message tells of, on a line that is quiet again: a lost
// reply is asked for once more; garbled ones up to the five attempts the
// message names, at a growing spacing, so that a burst of garble passes.
// False when no reading came.
bool retrySensorRead(DriverContext& ctx, SensorRead& read) {
    for (int failures = 1;; ++failures) {
        flushAfterFailedRead(ctx);
        if (read.usable()) return true;
        const bool garbled = read.garbled;
        if (garbled) spaceRetry(ctx, failures);
        read = readSensorReply(ctx);
        if (read.usable()) return true;
        if (!garbled || !read.garbled || failures + 1 >= kAttempts || ctx.gate.closing()) return false;
    }
}

void storeReading(DriverContext& ctx, double celsius) {
    DriverState& s = ctx.state;
    const int count = int(text::roundHalfEven(s.g_dTempAvgCnt));
    s.g_adTempReadings[s.g_lTempIndex] = temperatureInUnit(celsius, s.g_bCentigrade);
    if (s.g_lTempIndex >= count) {
        double sum = 0;
        for (int slot = 1; slot <= std::min(count, kMaxTempAvgCnt); ++slot) sum += s.g_adTempReadings[slot];
        s.g_dTemperature = sum / s.g_dTempAvgCnt;
        ctx.view().showTemperature(s.g_dTemperature);
        s.g_lTempIndex = 0;
    }
    s.g_lTempIndex = std::min(s.g_lTempIndex + 1, kMaxTempAvgCnt);
}

// A sensor is known: read it on every 100th tick.
Tick readKnownSensor(DriverContext& ctx) {
    DriverState& s = ctx.state;
    if (++s.g_iPollCount < kSlowPollTicks) {
        CompensationStep(ctx);
        return Tick::Continue;
    }
    s.g_iPollCount = 0;
    // With the port closed there is no reading, and nothing to compensate for.
    if (!ctx.serial.connected()) {
        s.g_dTemperature = kNoReading;
        return Tick::Continue;
    }
    SensorRead read = readSensorReply(ctx);
    if (read.failed || !read.usable()) {
        showRetryMessage(ctx, kKnownSensorRetry, 1);
        if (!retrySensorRead(ctx, read)) {
            dropLink(ctx, kKnownSensorDrop);
            return Tick::End;
        }
    }
    if (read.reply == protocol::kNoSensorReply) {
        s.g_dTemperature = kNoReading;
        showSensor(ctx, false);
        ctx.view().showTemperature(kNoReading);
        return Tick::End;
    }
    storeReading(ctx, *read.celsius);
    CompensationStep(ctx);
    return Tick::Continue;
}

// No sensor known: probe for one on every 100th tick.
void probeForSensor(DriverContext& ctx) {
    DriverState& s = ctx.state;
    if (++s.g_iPollCount < kSlowPollTicks) return;
    s.g_iPollCount = 0;
    for (int failures = 0; ctx.serial.connected();) {
        QByteArray reply;
        PauseMs(ctx, kReplyPauseMs);
        if (ctx.shuttingDown()) return;
        try {
            reply = query(ctx, protocol::kReadTemperature, protocol::kTemperatureReply,
                          protocol::ReplyShape::Temperature, kReplyPauseMs);
        } catch (const SerialError& e) {
            countFailure(ctx, kProbeFailure, failures, failedReply(e));
            continue;
        }
        const bool found = reply != protocol::kNoSensorReply;
        if (!found) s.g_dTemperature = kNoSensor;
        showSensor(ctx, found);
        if (found) ReadTemperature(ctx);
        return;
    }
    s.g_dTemperature = kNoReading;
    showSensor(ctx, false);
}

Tick readPosition(DriverContext& ctx) {
    DriverState& s = ctx.state;
    PauseMs(ctx, kReplyPauseMs);
    if (ctx.shuttingDown()) return Tick::End;
    try {
        s.g_lPosition = queryPosition(ctx, kReplyPauseMs);
    } catch (const SerialError&) {
        ctx.message("VARNO DRAVO did not respond to get position", MessageKind::Warning);
        recoverQuietly(ctx);
        return Tick::End;
    }
    settings::write(ctx, setting::Position, s.g_lPosition);
    ctx.view().showPosition(s.g_lPosition);
    return Tick::Continue;
}

// The device part of a tick, after the busy flag is taken.
void runTick(DriverContext& ctx, ButtonCode button, bool held) {
    DriverState& s = ctx.state;
    DeviceView& view = ctx.view();
    if (s.g_bMovePending) ExecuteClientMove(ctx);
    if (held) {
        TrafficEnd(ctx, TraceFilter::Always, "Button process!");
        s.g_lLastButton = qint32(button);
        moveForButton(ctx, button);
    }
    pushChangedSettings(ctx);
    if (s.g_bCanTemp) {
        if (readKnownSensor(ctx) == Tick::End) return;
    } else {
        probeForSensor(ctx);
    }
    view.showTemperature(s.g_dTemperature);
    if (s.g_iPollCount == 0 && ctx.serial.connected() && readPosition(ctx) == Tick::End) return;
    view.showPosition(s.g_lPosition);
}

// The tick with the busy flags up. A failure inside it (a settings file
// that cannot be written) is shown, and the loop runs on.
void runBusy(DriverContext& ctx, ButtonCode button, bool held) {
    const ClientMoves::Busy busy(ctx.moves());
    ctx.pollCycle.tickRunning = true;
    runGuarded(ctx, [&] { runTick(ctx, button, held); });
    ctx.pollCycle.tickRunning = false;
}

}  // namespace

void PollTimerTick(DriverContext& ctx) {
    DriverState& s = ctx.state;
    DeviceView& view = ctx.view();
    const PollTimerPause pause(ctx, PollTimerPause::Then::Resume);
    // The driver waits to end: a tick would only keep it waiting.
    if (ctx.gate.closing()) return;
    const ButtonCode button = view.takeButtonCode();
    const bool held = view.moveButtonHeld();
    // Another tick or a client move owns the controller: leave its flag alone.
    if (s.g_bmoving || ctx.pollCycle.tickRunning) {
        TrafficEnd(ctx, TraceFilter::Always, "Startup g_bmoving true!");
        ctx.runtime.processEvents();
        return;
    }
    const quint64 exchangesBefore = ctx.exchanges;
    runBusy(ctx, button, held);
    // A tick that talked to the controller serves what came meanwhile; an
    // idle one leaves nothing the event loop would not serve next anyway.
    if (ctx.exchanges != exchangesBefore) ctx.runtime.processEvents();
}

// Moves the focuser by the steps a temperature change calls for, taking up
// backlash first when the direction changed. A Delta T of 0 or below
// switches it off.
void CompensationStep(DriverContext& ctx) {
    DriverState& s = ctx.state;
    if (!s.g_bAllowTempComp || s.g_dTempMax <= 0) return;
    if (std::abs(s.g_dLastCompTemp - s.g_dTemperature) < s.g_dTempMax) return;
    // Its moves are step counts; the absolute setting, which clients read,
    // stays as it is.
    if (s.g_dTemperature != kNoReading) {
        const double steps = (s.g_dTemperature - s.g_dLastCompTemp) / s.g_dTempMax * s.g_lTempSteps;
        if (s.g_bSynchronous) {
            s.g_lCompDir = steps >= 0 ? 1 : 0;
            if (s.g_bReverse) s.g_lCompDir = 1 - s.g_lCompDir;
            if (s.g_lLastCompDir != s.g_lCompDir) {
                const bool firstOutward = (s.g_lLastCompDir == 1) != s.g_bReverse;
                const qint32 first = firstOutward ? s.g_lBacklashComp : -s.g_lBacklashComp;
                MoveFocuser(ctx, first, MoveKind::Compensation, MoveTarget::Steps);
                MoveFocuser(ctx, -first, MoveKind::Compensation, MoveTarget::Steps);
            }
        }
        MoveFocuser(ctx, qint32(text::roundHalfEven(steps)), MoveKind::Compensation, MoveTarget::Steps);
        s.g_lLastCompDir = s.g_lLastMoveDir;
    }
}
