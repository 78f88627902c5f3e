#include "device/Temperature.h"

#include "core/DriverContext.h"
#include "core/Text.h"
#include "device/Exchange.h"
#include "device/Protocol.h"
#include "handbox/HandBox.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"
#include "setup/SetupDialog.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kSettlePasses = 11;       // 11 x 100 ms: lets the probe settle before reading
constexpr int kSettlePauseMs = 100;
constexpr int kReplyPauseMs = 5;
constexpr int kAttempts = 5;            // the fifth failure drops the link

double queryCelsius(DriverContext& ctx) {
    return queryNumber(ctx, protocol::kReadTemperature, protocol::kTemperatureReply,
                       kReplyPauseMs) /
           10.0;
}

// The probe's reply in degrees Celsius; nothing when the link was dropped.
std::optional<double> readProbe(DriverContext& ctx) {
    if (!ctx.state.g_bCanTemp) return *protocol::parseTenths(protocol::kNoSensorReply);
    for (int failures = 1;; ++failures) {
        try {
            return queryCelsius(ctx);
        } catch (const SerialError&) {
            if (ctx.shuttingDown()) return std::nullopt;
        }
        const QString port = portName(ctx);
        ctx.message("VARNO DRAVO did not respond to read temp5 command on Comm Port = " + port +
                    " will retry 5 times, retry count = " + QString::number(failures));
        if (failures >= kAttempts) {
            ctx.message("VARNO DRAVO did not respond to read temp6 command on Comm Port = " + port +
                        " Disconnecting");
            closePort(ctx);
            ctx.handBox->clearConnectBox();
            ctx.state.g_bCanTemp = false;
            return std::nullopt;
        }
        recoverQuietly(ctx);
    }
}

}  // namespace

double temperatureInUnit(double celsius, bool centigrade) {
    return centigrade ? celsius : celsius * 1.8 + 32;
}

void ReadTemperature(DriverContext& ctx) {
    DriverState& s = ctx.state;
    ui::Timer& pollTimer = ctx.handBox->timer;
    const bool timerWasEnabled = pollTimer.enabled();
    pollTimer.setEnabled(false);

    const int count = std::clamp<int>(text::roundHalfEven(s.g_dTempAvgCnt), 0, kMaxTempAvgCnt);
    s.g_dTemperature = 0;
    if (ctx.serial.connected()) {
        for (int i = 0; i < kSettlePasses; ++i) {
            PauseMs(ctx, kSettlePauseMs);
            ctx.runtime.processEvents();
        }
    }
    if (ctx.serial.connected()) {
        if (const auto celsius = readProbe(ctx)) {
            const double reading = temperatureInUnit(*celsius, s.g_bCentigrade);
            for (int slot = count; slot >= 1; --slot) {
                s.g_adTempReadings[slot] = reading;
                s.g_dTemperature += reading;
            }
        }
    }
    s.g_dTemperature = ctx.serial.connected() ? s.g_dTemperature / s.g_dTempAvgCnt : kNoReading;

    ctx.setupDialog().setTempCur(s.g_dTemperature);
    ctx.handBox->setTemp(s.g_dTemperature);
    s.g_dLastCompTemp = s.g_dTemperature;
    s.g_lTempIndex = 1;
    pollTimer.setEnabled(timerWasEnabled);
}
