// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/Connection.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "core/Text.h"
#include "device/Dravo2.h"
#include "device/Exchange.h"
#include "device/Gate.h"
#include "device/LinkFailure.h"
#include "device/MotorSettings.h"
#include "device/Protocol.h"
#include "device/Temperature.h"
#include "platform/Runtime.h"
#include "platform/SerialPort.h"

#include <QDebug>
#include <QScopeGuard>

#include <utility>

namespace {

constexpr int kBaud = 9600;
constexpr int kReceiveTimeoutS = 2;
constexpr int kSettleWaitPasses = 20;  // 20 x 100 ms: about 2 s with the windows alive
constexpr int kSettleWaitPauseMs = 100;

enum class Opened { Yes, NoAnswer, NotFound };

// A port's failure as a person looks for it: by the device's path.
QString namingDevice(const QString& device, const QString& reason) {
    return reason.contains(device) ? reason : device + ": " + reason;
}

Opened openAndIdentify(DriverContext& ctx, const QString& port) {
    SerialPort& serial = ctx.serial;
    const auto number = text::toWhole(port);
    if (!number) return Opened::NoAnswer;
    try {
        serial.setPortNumber(*number);
        serial.setSpeed(kBaud);
        serial.setReceiveTimeout(kReceiveTimeoutS);
        try {
            serial.setConnected(true);
        } catch (const SerialError& e) {
            // Beside the message box: what a person can do about it.
            qWarning().noquote() << "varno-dravo:" << e.what();
            throw;
        }
        serial.clearBuffers();
        serial.transmit(protocol::kOpenLink);
        serial.transmit(protocol::kIdentify);
        const QByteArray reply = serial.receiveCounted(protocol::kIdentifyReplyLength);
        if (reply == protocol::kIdentifyReply) return Opened::Yes;
        ctx.connection.failure = serial.deviceFor(*number) + " answered, but not as a VARNO DRAVO";
        return Opened::NotFound;
    } catch (const SerialError& e) {
        ctx.connection.failure = namingDevice(serial.deviceFor(*number), QString::fromUtf8(e.what()));
        ctx.connection.mapHint = QString::fromStdString(e.mapHint());
        return Opened::NoAnswer;
    }
}

void fail(DriverContext& ctx, const QString& text) {
    closePort(ctx);
    ctx.message(text, MessageKind::Error);
    ctx.view().showDisconnected();
}

void send(DriverContext& ctx, const QByteArray& command) {
    sendNamed(ctx, command);
}

// The driver waits to end: the attempt stops between two exchanges, the
// port closed and nobody told of a failure.
struct Abandoned {};

void abandonIfEnding(DriverContext& ctx) {
    if (ctx.gate.closing()) throw Abandoned{};
}

// What a Dravo2 keeps: its five stored positions and its own compensation
// values. Throws SerialError when the controller does not answer them.
// Nothing else runs between the reads (clients are answered while each
// reply is awaited): the controller is not configured yet.
void readStoredValues(DriverContext& ctx) {
    DeviceView& view = ctx.view();
    for (int slot = 0; slot < Dravo2Values::kSlots; ++slot) {
        readStoredPosition(ctx, slot);
        view.showStoredPosition(slot);
        abandonIfEnding(ctx);
    }
    for (CompValue value : {CompValue::TemperatureStep, CompValue::Steps, CompValue::Backlash, CompValue::Mode}) {
        readCompValue(ctx, value);
        abandonIfEnding(ctx);
    }
    view.showCompensationValues();
    readCompValue(ctx, CompValue::Averaging);
    view.showCompensationAveraging();
    sendCommand(ctx, protocol::kReadLastCompTemperature);
}

void probeSensor(DriverContext& ctx) {
    DriverState& s = ctx.state;
    QByteArray reply;
    try {
        reply = query(ctx, protocol::kReadTemperature, protocol::kTemperatureReply, protocol::ReplyShape::Temperature,
                      kReplyPauseMs);
    } catch (const SerialError&) {
        throw CommandFailed("RT");
    }
    const bool found = reply != protocol::kNoSensorReply;
    s.g_bCanTemp = s.g_bTempComp = found;
    if (!found) s.g_dTemperature = kNoSensor;
    ctx.view().showSensorFound(found);
    if (found) ReadTemperature(ctx);
}

void takeControllerPosition(DriverContext& ctx) {
    DriverState& s = ctx.state;
    try {
        s.g_lPosition = queryPosition(ctx, kReplyPauseMs);
    } catch (const SerialError&) {
        throw CommandFailed("RP");
    }
    settings::write(ctx, setting::Position, s.g_lPosition);
    send(ctx, protocol::setPosition(s.g_lPosition));
}

// Steps after the identification. A failure here must not leave a port
// open behind a hand box that shows a connection.
void bringOnLine(DriverContext& ctx) {
    DeviceView& view = ctx.view();
    send(ctx, protocol::maxStepRate(ctx.state.g_lFastModeDelay));
    view.showConnected();

    try {
        readStoredValues(ctx);
        showLastCompTemperature(ctx);
        ctx.state.dravo2.present = true;
        view.showDravo2Features(true);
    } catch (const SerialError&) {
        ctx.serial.clearBuffers();
        ctx.state.dravo2.present = false;
        view.showDravo2Features(false);
    }

    abandonIfEnding(ctx);
    probeSensor(ctx);
    if (!ctx.serial.connected()) return;
    abandonIfEnding(ctx);
    ReadTemperature(ctx);
    if (!ctx.serial.connected()) return;
    for (int i = 0; i < kSettleWaitPasses; ++i) {
        abandonIfEnding(ctx);
        PauseMs(ctx, kSettleWaitPauseMs);
        ctx.runtime.processEvents();
    }
    abandonIfEnding(ctx);
    sendMotorSettings(ctx);
    takeControllerPosition(ctx);
}

}  // namespace

void ConnectDevice(DriverContext& ctx) {
    // Its pauses serve events, where a second attempt could start inside it.
    if (ctx.connection.running) return;
    ctx.connection.running = true;
    const auto done = qScopeGuard([&ctx] {
        ctx.connection.running = false;
        for (auto& work : std::exchange(ctx.connection.waiting, {})) ctx.gate.post(std::move(work));
    });
    ctx.connection.failure.clear();
    ctx.connection.mapHint.clear();
    ctx.connection.starts.call();
    QString port = settings::read(ctx, setting::ComPort);
    if (port.isEmpty()) {
        port = QString::fromLatin1(setting::ComPort.firstTimeDefault);
        settings::write(ctx, setting::ComPort, port);
    }
    switch (openAndIdentify(ctx, port)) {
    case Opened::NoAnswer: fail(ctx, "Could not open VARNO DRAVO serial on Comm Port = " + portName(ctx)); return;
    case Opened::NotFound: fail(ctx, "VARNO DRAVO not found on Comm Port = " + portName(ctx)); return;
    case Opened::Yes: break;
    }
    try {
        bringOnLine(ctx);
    } catch (const CommandFailed& failed) {
        ctx.connection.failure =
            ctx.serial.deviceFor(text::toWhole(port).value_or(0)) + " did not answer " + failed.command;
        fail(ctx, "VARNO DRAVO did not respond to " + failed.command + " command on Comm Port = " + portName(ctx) +
                      " Disconnecting");
        // A sensor the probe found is as lost as the link.
        forgetSensor(ctx);
    } catch (const Abandoned&) {
        loseLink(ctx);
    }
}
