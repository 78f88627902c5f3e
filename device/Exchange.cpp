// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Exchange.h"

#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "device/Gate.h"
#include "device/Protocol.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"

namespace {

constexpr int kRecoveryPauseMs = 10;     // lets the controller drop a half-read command
constexpr int kQuietLineMs = 50;         // a line this long without input is quiet
constexpr int kQuietLineLimitMs = 2000;  // the receive timeout: noise is not waited out longer

// Noise on the line (a USB adapter's burst) would spoil the next attempt
// too: it waits until nothing has come for a while, or the noise has
// lasted as long as a reply may take.
void awaitQuietLine(DriverContext& ctx) {
    const qint64 end = ctx.runtime.nowMs() + kQuietLineLimitMs;
    do {
        ctx.serial.discardInput();
        ctx.gate.wait(kQuietLineMs);
    } while (ctx.serial.inputArrived() && ctx.runtime.nowMs() < end);
    ctx.serial.discardInput();
}

}  // namespace

void PauseMs(DriverContext& ctx, qint32 ms) {
    ctx.gate.wait(ms);
    ctx.runtime.processEvents();
}

void sendCommand(DriverContext& ctx, const QByteArray& command) {
    ++ctx.exchanges;
    ctx.serial.transmit(command);
}

void sendNamed(DriverContext& ctx, const QByteArray& command) {
    try {
        sendCommand(ctx, command);
    } catch (const SerialError&) {
        throw CommandFailed(QString::fromLatin1(command.mid(1, 2)));
    }
}

namespace {

// The pause between a query and its reply serves only reads: no other
// exchange (a poll tick, a client's move) may fall between a command and
// the read of its reply.
void settle(DriverContext& ctx, int pauseMs) {
    ctx.gate.wait(pauseMs);
}

QByteArray receive(DriverContext& ctx, int replyLength, protocol::ReplyShape shape) {
    const QByteArray reply = ctx.serial.receiveCounted(replyLength);
    if (!protocol::hasShape(reply, shape))
        throw GarbledReply("the reply \"" + reply.toStdString() + "\" is not of the expected form");
    return reply;
}

}  // namespace

QByteArray query(DriverContext& ctx, const QByteArray& command, int replyLength, protocol::ReplyShape shape,
                 int pauseMs) {
    ctx.serial.discardInput();
    ++ctx.exchanges;
    ctx.serial.transmit(command);
    settle(ctx, pauseMs);
    return receive(ctx, replyLength, shape);
}

qint32 receiveNumber(DriverContext& ctx, int replyLength, protocol::ReplyShape shape) {
    const QByteArray reply = receive(ctx, replyLength, shape);
    if (auto value = protocol::parseNumber(reply)) return *value;
    throw GarbledReply("the reply \"" + reply.toStdString() + "\" is not a number");
}

qint32 queryPosition(DriverContext& ctx, int pauseMs) {
    return queryNumber(ctx, protocol::kReadPosition, protocol::kPositionReply, protocol::ReplyShape::Signed, pauseMs);
}

qint32 queryNumber(DriverContext& ctx, const QByteArray& command, int replyLength, protocol::ReplyShape shape,
                   int pauseMs) {
    ctx.serial.discardInput();
    ++ctx.exchanges;
    ctx.serial.transmit(command);
    settle(ctx, pauseMs);
    return receiveNumber(ctx, replyLength, shape);
}

void recover(DriverContext& ctx) {
    ++ctx.exchanges;
    ctx.serial.transmit(protocol::kRecovery);
    PauseMs(ctx, kRecoveryPauseMs);
    ctx.serial.clearBuffers();
    awaitQuietLine(ctx);
}

void recoverQuietly(DriverContext& ctx) {
    try {
        recover(ctx);
    } catch (const SerialError&) {}
}

QString portName(DriverContext& ctx) {
    return settings::read(ctx, setting::ComPort);
}

void closePort(DriverContext& ctx) {
    try {
        ctx.serial.setConnected(false);
    } catch (const SerialError&) {}
}
