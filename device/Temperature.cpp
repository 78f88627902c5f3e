// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Temperature.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "core/Text.h"
#include "device/Exchange.h"
#include "device/Gate.h"
#include "device/LinkFailure.h"
#include "device/PollTimer.h"
#include "device/Protocol.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kSettlePasses = 11;  // 11 x 100 ms: lets the probe settle before reading
constexpr int kSettlePauseMs = 100;
const RetryPolicy kProbeReadFailure{"VARNO DRAVO did not respond to read temp5 command on Comm Port = ",
                                    "VARNO DRAVO did not respond to read temp6 command on Comm Port = "};

double queryCelsius(DriverContext& ctx) {
    return queryNumber(ctx, protocol::kReadTemperature, protocol::kTemperatureReply, protocol::ReplyShape::Temperature,
                       kReplyPauseMs) /
           10.0;
}

// The probe's reply in degrees Celsius; nothing when the link was dropped.
std::optional<double> readProbe(DriverContext& ctx) {
    if (!ctx.state.g_bCanTemp) return *protocol::parseTenths(protocol::kNoSensorReply);
    for (int failures = 0;;) {
        FailedReply how = FailedReply::Lost;
        try {
            return queryCelsius(ctx);
        } catch (const SerialError& e) {
            if (ctx.shuttingDown()) return std::nullopt;
            how = failedReply(e);
        }
        if (countFailure(ctx, kProbeReadFailure, failures, how) == AfterFailure::Dropped) return std::nullopt;
    }
}

}  // namespace

double temperatureInUnit(double celsius, bool centigrade) {
    return centigrade ? celsius : celsius * 1.8 + 32;
}

double temperatureInCelsius(double temperature, bool centigrade) {
    return centigrade ? temperature : (temperature - 32) / 1.8;
}

void ReadTemperature(DriverContext& ctx) {
    DriverState& s = ctx.state;
    DeviceView& view = ctx.view();
    const PollTimerPause pause(ctx);

    const int count = std::clamp<int>(text::roundHalfEven(s.g_dTempAvgCnt), 0, kMaxTempAvgCnt);
    if (ctx.serial.connected()) {
        for (int i = 0; i < kSettlePasses && !ctx.gate.closing(); ++i) {
            PauseMs(ctx, kSettlePauseMs);
            ctx.runtime.processEvents();
        }
    }
    // Summed apart: the current temperature, which clients read during the
    // settle wait, keeps its value until the new one is complete.
    double sum = 0;
    if (ctx.serial.connected()) {
        if (const auto celsius = readProbe(ctx)) {
            const double reading = temperatureInUnit(*celsius, s.g_bCentigrade);
            for (int slot = count; slot >= 1; --slot) {
                s.g_adTempReadings[slot] = reading;
                sum += reading;
            }
        }
    }
    s.g_dTemperature = ctx.serial.connected() ? sum / s.g_dTempAvgCnt : kNoReading;

    view.showTemperature(s.g_dTemperature);
    s.g_dLastCompTemp = s.g_dTemperature;
    s.g_lTempIndex = 1;
}
