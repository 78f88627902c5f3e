// SPDX-License-Identifier: GPL-3.0-or-later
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
    protocol::ReplyShape shape;
    QString Dravo2Values::*field;
};

CompRead compRead(CompValue value) {
    switch (value) {
    case CompValue::TemperatureStep:
        return {protocol::kReadCompTemperatureStep, protocol::kCompTemperatureStepReply, protocol::ReplyShape::Signed,
                &Dravo2Values::compTemperatureStep};
    case CompValue::Steps:
        return {protocol::kReadCompSteps, protocol::kCompStepsReply, protocol::ReplyShape::Digits,
                &Dravo2Values::compSteps};
    case CompValue::Backlash:
        return {protocol::kReadCompBacklash, protocol::kCompBacklashReply, protocol::ReplyShape::Digits,
                &Dravo2Values::compBacklash};
    case CompValue::Mode:
        return {protocol::kReadCompMode, protocol::kCompModeReply, protocol::ReplyShape::Text, &Dravo2Values::compMode};
    case CompValue::Averaging: break;
    }
    return {protocol::kReadCompAveraging, protocol::kCompAveragingReply, protocol::ReplyShape::Digits,
            &Dravo2Values::compAveraging};
}

QString queryText(DriverContext& ctx, const QByteArray& command, int replyLength, protocol::ReplyShape shape) {
    return QString::fromLatin1(query(ctx, command, replyLength, shape));
}

}  // namespace

void readStoredPosition(DriverContext& ctx, int slot) {
    ctx.state.dravo2.storedPositions[slot] = queryText(ctx, protocol::readStoredPosition(slot),
                                                       protocol::kStoredPositionReply, protocol::ReplyShape::Signed);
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
    ctx.state.dravo2.*read.field = queryText(ctx, read.command, read.replyLength, read.shape);
}

void showLastCompTemperature(DriverContext& ctx) {
    std::optional<double>& last = ctx.state.dravo2.lastCompTemperature;
    try {
        last = receiveNumber(ctx, protocol::kLastCompTemperatureReply, protocol::ReplyShape::Temperature) / 10.0;
    } catch (const SerialError&) {
        last.reset();
    }
    ctx.view().showLastCompTemperature();
}
