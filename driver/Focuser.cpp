// SPDX-License-Identifier: GPL-3.0-or-later
#include "driver/Focuser.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "core/SetupAccess.h"
#include "core/Text.h"
#include "core/Trace.h"
#include "device/Connection.h"
#include "device/Dravo2.h"
#include "device/Exchange.h"
#include "device/MotorSettings.h"
#include "device/MoveEngine.h"
#include "device/Protocol.h"
#include "driver/HostTempComp.h"
#include "platform/Profile.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <cstdlib>

Focuser::Focuser(DriverContext& ctx) : ctx_(ctx) {
    if (!ctx_.state.g_bStandalone) ++ctx_.state.g_iUserCount;
}

// A client-started process ends with its last client; a user-started one
// gives the hand box back to the person once no client holds the link.
Focuser::~Focuser() {
    DriverState& s = ctx_.state;
    if (linked_) --ctx_.linkedClients;
    QString outcome;
    if (!s.g_bStandalone) {
        if (ctx_.linkedClients == 0) s.g_bLinked = false;
        if (s.g_iUserCount > 1)
            --s.g_iUserCount;
        else if (ctx_.deviceView)
            ctx_.deviceView->closeDriver();
    } else if (ctx_.linkedClients == 0) {
        if (ctx_.serial.connected() && ctx_.deviceView) ctx_.deviceView->releaseToUser(false);
        s.g_bLinked = false;
        outcome = " (done)";
    }
    TrafficStart(ctx_, TraceFilter::OtherCalls, "Link: " + text::boolText(s.g_bLinked));
    TrafficEnd(ctx_, TraceFilter::OtherCalls, outcome);
}

// Linked, and the port still open: a controller that went away leaves
// every client unlinked until one connects again. While a connection
// attempt runs, the controller is not set up yet: nobody is connected.
bool Focuser::connectedNow() const {
    return linked_ && ctx_.state.g_bLinked && ctx_.serial.connected() && !ctx_.connection.running;
}

void Focuser::CheckConnected() {
    if (!connectedNow()) throw DriverError{error_number::kNotConnected, "The scope is not connected"};
}

// A move the poll loop refused reaches the client that asked at its next call.
void Focuser::reportRefusedMove() {
    if (!move_) return;
    const auto outcome = ctx_.moves().outcome(move_);
    if (!outcome) return;
    move_ = {};
    if (outcome->error) throw *outcome->error;
}

void Focuser::endHeard(const ClientMoves::Ticket& ticket) {
    if (ticket == move_) move_ = {};
}

bool Focuser::Absolute() {
    reportRefusedMove();
    TrafficLine(ctx_, TraceFilter::OtherCalls, "Absolute: " + text::boolText(ctx_.state.g_bAbsolute));
    return ctx_.state.g_bAbsolute;
}

// Not the poll cycle's busy flag, which is up for its once-a-second
// reading too.
bool Focuser::moving() const {
    return MoveUnderWay(ctx_);
}

bool Focuser::IsMoving() {
    reportRefusedMove();
    const bool result = moving();
    TrafficChar(ctx_, TraceFilter::IsMoving, result ? "IsMoving: True" : "IsMoving: False");
    CheckConnected();
    return result;
}

bool Focuser::Link() {
    reportRefusedMove();
    const bool linked = connectedNow();
    TrafficLine(ctx_, TraceFilter::OtherCalls, "Link: " + text::boolText(linked));
    return linked;
}

void Focuser::setLink(bool value) {
    const DriverState& s = ctx_.state;
    TrafficStart(ctx_, TraceFilter::OtherCalls,
                 "Link: " + text::boolText(s.g_bLinked) + " -> " + text::boolText(value));
    if (value)
        link();
    else
        unlink();
}

// A link with the port closed would read True and do nothing.
void Focuser::requireOpenPort() {
    if (ctx_.serial.connected()) return;
    TrafficEnd(ctx_, TraceFilter::OtherCalls, " (failed)");
    throw DriverError{error_number::kDriverError,
                      ctx_.lastMessage.isEmpty() ? "The focuser could not be connected" : ctx_.lastMessage};
}

void Focuser::markLinked() {
    ctx_.state.g_bLinked = true;
    if (!linked_) ++ctx_.linkedClients;
    linked_ = true;
    TrafficEnd(ctx_, TraceFilter::OtherCalls, " (done)");
}

void Focuser::link() {
    const DriverState& s = ctx_.state;
    // A link whose port was dropped since connects again.
    if (!s.g_bLinked || !ctx_.serial.connected()) {
        ctx_.lastMessage.clear();
        ConnectDevice(ctx_);
    }
    requireOpenPort();
    markLinked();
}

namespace {

std::optional<DriverError> failureOf(const std::function<void()>& link) {
    try {
        link();
        return std::nullopt;
    } catch (const DriverError& e) {
        return e;
    }
}

}  // namespace

void Focuser::linkThen(LinkDone done) {
    if (!ctx_.connection.running) return done(failureOf([this] { setLink(true); }));
    ctx_.connection.waiting.push_back(
        lifetime_.guard([this, done = std::move(done)] { done(failureOf([this] { joinConnection(); })); }));
}

// Linked when the port is open, else the failure of the attempt that ran.
void Focuser::joinConnection() {
    TrafficStart(ctx_, TraceFilter::OtherCalls, "Link: " + text::boolText(ctx_.state.g_bLinked) + " -> True");
    requireOpenPort();
    markLinked();
}

// Only this client lets go; the last linked client to go unlinks the driver.
void Focuser::unlink() {
    DriverState& s = ctx_.state;
    if (linked_) --ctx_.linkedClients;
    linked_ = false;
    if (ctx_.linkedClients > 0) {
        TrafficEnd(ctx_, TraceFilter::OtherCalls, " (done)");
        return;
    }
    if (ctx_.serial.connected()) ctx_.view().releaseToUser(true);
    s.g_bLinked = false;
    TrafficEnd(ctx_, TraceFilter::OtherCalls, s.g_bStandalone ? " (ignored, not auto launch)" : " (done)");
}

qint32 Focuser::MaxIncrement() {
    reportRefusedMove();
    TrafficLine(ctx_, TraceFilter::OtherCalls, "MaxIncrement: " + QString::number(ctx_.state.g_lMaxInc));
    return ctx_.state.g_lMaxInc;
}

// Also the moment a changed step time reaches the controller.
qint32 Focuser::MaxStep() {
    reportRefusedMove();
    DriverState& s = ctx_.state;
    TrafficLine(ctx_, TraceFilter::OtherCalls, "MaxStep: " + QString::number(s.g_lMaxStep));
    if (ctx_.serial.connected() && s.g_lStepTime != s.g_lStepTimeLast) {
        s.g_lStepTimeLast = s.g_lStepTime;
        sendStepTime(ctx_, s.g_lStepTime);
        settings::write(ctx_, setting::StepTime, s.g_lStepTime);
        ctx_.view().showStepTimeSent(s.g_lStepTime);
    }
    return s.g_lMaxStep;
}

qint32 Focuser::Position() {
    reportRefusedMove();
    TrafficStart(ctx_, TraceFilter::OtherCalls, "Position: ");
    if (!ctx_.state.g_bAbsolute) throw notImplemented("Property Position");
    CheckConnected();
    TrafficEnd(ctx_, TraceFilter::OtherCalls, QString::number(ctx_.state.g_lPosition));
    return ctx_.state.g_lPosition;
}

double Focuser::StepSize() {
    reportRefusedMove();
    TrafficStart(ctx_, TraceFilter::OtherCalls, "StepSize: ");
    if (!ctx_.state.g_bCanStepSize) throw notImplemented("Property StepSize");
    TrafficEnd(ctx_, TraceFilter::OtherCalls, text::number(ctx_.state.g_dStepSize));
    return ctx_.state.g_dStepSize;
}

bool Focuser::TempComp() {
    reportRefusedMove();
    const DriverState& s = ctx_.state;
    TrafficStart(ctx_, TraceFilter::TempRelated, "TempComp: ");
    CheckConnected();
    if (s.dravo2.compensating()) TrafficEnd(ctx_, TraceFilter::TempRelated, "Internal comp manual or auto, disbabled");
    const bool result = hostCompensating();
    TrafficEnd(ctx_, TraceFilter::TempRelated, text::boolText(result));
    return result;
}

bool Focuser::hostCompensating() const {
    const DriverState& s = ctx_.state;
    return s.g_bAllowTempComp && s.g_bCanTemp && !s.dravo2.compensating();
}

void Focuser::setTempComp(bool value) {
    reportRefusedMove();
    DriverState& s = ctx_.state;
    TrafficStart(ctx_, TraceFilter::TempRelated,
                 "TempComp: " + text::boolText(s.g_bTempComp) + " -> " + text::boolText(value));
    if (value && !s.g_bCanTemp) throw notImplemented("Property TempComp");
    if (value && s.dravo2.compensating()) throw notImplemented("Internal Comp enabled, ignored");
    CheckConnected();
    if (value) s.g_dLastCompTemp = s.g_dTemperature;
    s.g_bTempComp = s.g_bTempCompActive = value;
    ctx_.view().showHostCompensation(value);
    TrafficEnd(ctx_, TraceFilter::TempRelated, " (done)");
}

bool Focuser::TempCompAvailable() {
    reportRefusedMove();
    bool result = ctx_.state.g_bCanTemp;
    if (ctx_.state.dravo2.compensating()) {
        TrafficLine(ctx_, TraceFilter::TempRelated, "Internal comp enabled, ASCOM force disabled");
        result = false;
    }
    TrafficLine(ctx_, TraceFilter::TempRelated, "TempCompAvailable: " + text::boolText(result));
    return result;
}

double Focuser::Temperature() {
    reportRefusedMove();
    TrafficStart(ctx_, TraceFilter::TempRelated, "Temperature: ");
    if (!ctx_.state.g_bCanTemp) throw notImplemented("Property Temperature");
    CheckConnected();
    TrafficEnd(ctx_, TraceFilter::TempRelated, text::number(ctx_.state.g_dTemperature));
    return ctx_.state.g_dTemperature;
}

// A running client move is stopped at once and one still waiting is dropped.
// Nothing else is sent: at rest a one-step move would only shift the focus.
// Whoever's move it was, it no longer runs for its client; a move button
// held on the hand box or a page lets go too.
void Focuser::Halt() {
    reportRefusedMove();
    TrafficStart(ctx_, TraceFilter::MoveHalt, "Halt");
    CheckConnected();
    ctx_.moves().halt(this);
    ctx_.view().clientHalted();
    TrafficEnd(ctx_, TraceFilter::MoveHalt, " (done)");
}

void Focuser::SetupDialog() {
    reportRefusedMove();
    TrafficStart(ctx_, TraceFilter::OtherCalls, "SetupDialog");
    if (!ctx_.setupAccess || !ctx_.setupAccess->runClientSetup()) {
        QString text = QStringLiteral("SetupDialog: this driver runs without a desktop");
        if (!ctx_.setupPageAddress.isEmpty()) text += "; set it up at " + ctx_.setupPageAddress;
        throw DriverError{error_number::kInvalidOperation, text};
    }
    TrafficEnd(ctx_, TraceFilter::OtherCalls, " (done)");
}

ClientMoves::Ticket Focuser::Move(qint32 target, Increment increment) {
    reportRefusedMove();
    const DriverState& s = ctx_.state;
    TrafficStart(ctx_, TraceFilter::MoveHalt, "Move: " + QString::number(target));
    CheckConnected();
    // Taken while host compensation runs too (interface version 3 on): the
    // poll loop carries it out between compensation steps.
    // A client must learn of a refusal, and never drive the focuser past its limits.
    const qint32 limit = increment == Increment::InPieces ? std::max(0, s.g_lMaxStep) : s.g_lMaxInc;
    if (!s.g_bAbsolute && std::abs(qint64(target)) > limit)
        throw DriverError{error_number::kOutOfRange, "Move: " + kOutOfRangeText};
    move_ = ctx_.moves().request(this, s.g_bAbsolute ? std::clamp(target, 0, std::max(0, s.g_lMaxStep)) : target,
                                 increment);
    return move_;
}

void Focuser::setReverse(bool value) {
    DriverState& s = ctx_.state;
    TrafficLine(ctx_, TraceFilter::OtherCalls,
                "Reverse: " + text::boolText(s.g_bReverse) + " -> " + text::boolText(value));
    s.g_bReverse = value;
    settings::write(ctx_, setting::Reverse, value);
}

void Focuser::sync(qint32 position) {
    DriverState& s = ctx_.state;
    TrafficStart(ctx_, TraceFilter::MoveHalt, "Sync: " + QString::number(position));
    if (!s.g_bAbsolute) throw notImplemented("Method Sync");
    CheckConnected();
    if (moving()) throw DriverError{error_number::kInvalidOperation, "Sync: the focuser is moving"};
    try {
        sendNamed(ctx_, protocol::setPosition(position));
    } catch (const CommandFailed&) {
        throw DriverError{error_number::kDriverError, "Sync: the controller did not take the position"};
    }
    s.g_lPosition = position;
    settings::write(ctx_, setting::Position, position);
    ctx_.view().showPosition(position);
    TrafficEnd(ctx_, TraceFilter::MoveHalt, " (done)");
}

void Focuser::requireStoredPositions(const QString& member, int slot) {
    if (!ctx_.state.dravo2.present) throw notImplemented(member);
    CheckConnected();
    if (slot < 0 || slot >= Dravo2Values::kSlots)
        throw DriverError{error_number::kOutOfRange, member + ": no stored position " + QString::number(slot + 1)};
    if (moving()) throw DriverError{error_number::kInvalidOperation, member + ": the focuser is moving"};
}

void Focuser::gotoStored(int slot) {
    TrafficStart(ctx_, TraceFilter::MoveHalt, "Goto stored: " + QString::number(slot + 1));
    requireStoredPositions(QStringLiteral("Goto"), slot);
    try {
        gotoStoredPosition(ctx_, slot);
    } catch (const SerialError&) {
        throw DriverError{error_number::kDriverError, "Goto: the controller did not take the command"};
    }
    TrafficEnd(ctx_, TraceFilter::MoveHalt, " (done)");
}

void Focuser::storeCurrent(int slot) {
    TrafficStart(ctx_, TraceFilter::OtherCalls, "Save stored: " + QString::number(slot + 1));
    requireStoredPositions(QStringLiteral("Save"), slot);
    try {
        storeCurrentPosition(ctx_, slot);
    } catch (const SerialError&) {
        throw DriverError{error_number::kDriverError, "Save: the controller did not store the position"};
    }
    ctx_.view().showStoredPosition(slot);
    TrafficEnd(ctx_, TraceFilter::OtherCalls, " (done)");
}

void Focuser::describeStored(int slot, const QString& text) {
    if (slot < 0 || slot >= Dravo2Values::kSlots) return;
    settings::write(ctx_, setting::DescriptionPosition[size_t(slot)], text);
    ctx_.view().showDescription(slot, text);
}

void Focuser::reloadSettings() {
    DriverState& s = ctx_.state;
    TrafficLine(ctx_, TraceFilter::OtherCalls, "Reload settings");
    if (moving()) throw DriverError{error_number::kInvalidOperation, "Load: the focuser is moving"};
    const qint32 counted = s.g_lPosition;
    try {
        ctx_.profile.reread(kDriverId);
        ReloadSettings(ctx_);
    } catch (const ProfileError& e) {
        throw DriverError{error_number::kDriverError, QString::fromUtf8(e.what())};
    }
    ctx_.view().showTemperatureUnit(s.g_bCentigrade);
    if (!ctx_.serial.connected()) return;
    s.g_lPosition = counted;
    try {
        sendMotorSettings(ctx_);
    } catch (const CommandFailed& failed) {
        throw DriverError{error_number::kDriverError, "Load: the controller did not take " + failed.command};
    }
}

void Focuser::do_tempcomp() {
    reportRefusedMove();
    HostTempComp(ctx_);
}
