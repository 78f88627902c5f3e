#include "device/Dravo2.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "device/Exchange.h"
#include "device/Protocol.h"
#include "platform/SerialPort.h"

namespace {

struct CompRead {
    const QByteArray& command;
    int replyLength;
    QString Dravo2Values::*field;
};

CompRead compRead(CompValue value) {
    switch (value) {
    case CompValue::TemperatureStep:
        return {protocol::kReadCompTemperatureStep, protocol::kCompTemperatureStepReply,
                &Dravo2Values::compTemperatureStep};
    case CompValue::Steps:
        return {protocol::kReadCompSteps, protocol::kCompStepsReply, &Dravo2Values::compSteps};
    case CompValue::Backlash:
        return {protocol::kReadCompBacklash, protocol::kCompBacklashReply,
                &Dravo2Values::compBacklash};
    case CompValue::Mode:
        return {protocol::kReadCompMode, protocol::kCompModeReply, &Dravo2Values::compMode};
    case CompValue::Averaging:
        break;
    }
    return {protocol::kReadCompAveraging, protocol::kCompAveragingReply,
            &Dravo2Values::compAveraging};
}

QString queryText(DriverContext& ctx, const QByteArray& command, int replyLength) {
    return QString::fromLatin1(query(ctx, command, replyLength));
}

}  // namespace

void readStoredPosition(DriverContext& ctx, int slot) {
    ctx.state.dravo2.storedPositions[slot] =
        queryText(ctx, protocol::readStoredPosition(slot), protocol::kStoredPositionReply);
}

void storeCurrentPosition(DriverContext& ctx, int slot) {
    sendCommand(ctx, protocol::storePosition(slot));
    readStoredPosition(ctx, slot);
}

void gotoStoredPosition(DriverContext& ctx, int slot) {
    sendCommand(ctx, protocol::gotoStoredPosition(slot));
}

void readCompValue(DriverContext& ctx, CompValue value) {
    const CompRead read = compRead(value);
    ctx.state.dravo2.*read.field = queryText(ctx, read.command, read.replyLength);
}

void showLastCompTemperature(DriverContext& ctx) {
    std::optional<double>& last = ctx.state.dravo2.lastCompTemperature;
    try {
        last = receiveNumber(ctx, protocol::kLastCompTemperatureReply) / 10.0;
    } catch (const SerialError&) {
        last.reset();
    }
    ctx.view().showLastCompTemperature();
}
