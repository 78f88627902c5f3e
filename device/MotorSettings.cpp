// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/MotorSettings.h"

#include "core/DriverContext.h"
#include "device/Exchange.h"
#include "device/Protocol.h"
#include "platform/SerialPort.h"

void sendMotorSettings(DriverContext& ctx) {
    DriverState& s = ctx.state;
    sendNamed(ctx, protocol::stepTime(s.g_lStepTime));
    s.g_lStepTimeLast = s.g_lStepTime;
    sendNamed(ctx, protocol::phaseOrder(s.g_lPhaseSelect));
    s.g_lPhaseSelectLast = s.g_lPhaseSelect;
    sendNamed(ctx, protocol::stepTimeOff(s.g_lStepTimeOff));
    s.g_lStepTimeOffLast = s.g_lStepTimeOff;
    sendNamed(ctx, protocol::maxStepRate(s.g_lFastModeDelay));
    s.g_lFastModeDelayLast = s.g_lFastModeDelay;
    sendNamed(ctx, protocol::coilsOff(s.g_bCoilsOff));
    s.g_bCoilsOffLast = s.g_bCoilsOff;
}

void sendStepTime(DriverContext& ctx, int stepTime) {
    try {
        sendCommand(ctx, protocol::stepTime(stepTime));
    } catch (const SerialError&) {}
}
