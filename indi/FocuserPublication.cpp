// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/FocuserDevice.h"

#include "core/DriverContext.h"
#include "device/Temperature.h"
#include "indi/FocuserProperties.h"
#include "indi/Wire.h"
#include "platform/Runtime.h"

#include <algorithm>

// How the device keeps its clients up to date: the properties that come
// and go with the driver's state, the values that change, and the end of
// the move it asked for.
namespace indi {

namespace {

using namespace property;
using End = ClientMoves::End;

}  // namespace

void FocuserDevice::tick() {
    if (!announced_) return;
    refreshValues();
    reportMovingPosition();
    followOtherMoves();
    followConnection();
    followPresence();
    publishChanged();
}

// The values as the driver's state holds them now; the states are the
// requests' business.
void FocuserDevice::refreshValues() {
    const DriverState& s = ctx_.state;
    connection_.select(focuser_.connected() ? kConnect : kDisconnect);
    Element& position = absolute_.elements.front();
    position.value = s.g_lPosition;
    position.max = std::max(0, s.g_lMaxStep);
    sync_.elements.front().max = position.max;
    relative_.elements.front().max = position.max;
    max_.elements.front().value = s.g_lMaxStep;
    temperature_.elements.front().value = temperatureInCelsius(s.g_dTemperature, s.g_bCentigrade);
    // Host compensation as switched on, which the controller's own keeps off.
    tempComp_.select(focuser_.hostCompensating() ? kTempCompOn : kTempCompOff);
    reverse_.select(s.g_bReverse ? kReverseOn : kReverseOff);
    backlashToggle_.select(s.clientBacklash ? kReverseOn : kReverseOff);
    backlashSteps_.elements.front().value = s.clientBacklashSteps;
    stepSize_.elements.front().value = s.g_dStepSize;
    Element& increment = maxIncrement_.elements.front();
    increment.value = increment.max = s.g_lMaxInc;
    for (DevicePart* part : parts_) part->refresh();
}

void FocuserDevice::readSettingsShown() {
    for (DevicePart* part : parts_) part->readSettings();
}

// The connection, the driver's description and the Connection and
// Options tabs are always there; the focuser's own properties while it is
// connected, as libindi's focusers define them: the temperature while a
// probe answers, the absolute position while the focuser is absolute, the
// step size while it is known, the presets while a Dravo2 is linked.
bool FocuserDevice::present(const Vector& vector) const {
    return present(vector, partOwning(vector));
}

bool FocuserDevice::present(const Vector& vector, const DevicePart* part) const {
    if (always(vector, part)) return true;
    if (!focuser_.connected()) return false;
    if (part) return part->present();
    const DriverState& s = ctx_.state;
    if (&vector == &absolute_ || &vector == &sync_) return s.g_bAbsolute;
    if (&vector == &temperature_) return s.g_bCanTemp;
    if (&vector == &stepSize_) return s.g_bCanStepSize;
    return true;
}

bool FocuserDevice::always(const Vector& vector, const DevicePart* part) const {
    if (&vector == &connection_ || &vector == &info_) return true;
    return part && part->always();
}

const DevicePart* FocuserDevice::partOwning(const Vector& vector) const {
    for (const DevicePart* part : parts_)
        if (part->owns(vector)) return part;
    return nullptr;
}

std::vector<const DevicePart*> FocuserDevice::partsInOrder() {
    std::vector<const DevicePart*> parts;
    for (const Vector* v : vectors()) parts.push_back(partOwning(*v));
    return parts;
}

bool FocuserDevice::moving() const {
    return focuser_.moving();
}

// A type change while connected reaches the clients as a new connect
// would: the focuser's properties go, and come again for the new type, so
// that a client which sets itself up from them at connect does so again.
void FocuserDevice::followPresence() {
    const std::optional<bool> absolute = typeNow();
    if (absoluteShown_ && absolute && *absoluteShown_ != *absolute) removeFocuserProperties();
    absoluteShown_ = absolute;
    sent_.forEach([this](Vector& v, bool shown, size_t at) {
        if (present(v, partsInOrder_[at]) == shown) return;
        if (shown) {
            remove(v);
        } else {
            define(v);
        }
    });
}

std::optional<bool> FocuserDevice::typeNow() const {
    return focuser_.connected() ? std::optional(ctx_.state.g_bAbsolute) : std::nullopt;
}

void FocuserDevice::removeFocuserProperties() {
    sent_.forEach([this](Vector& v, bool shown, size_t at) {
        if (shown && !always(v, partsInOrder_[at])) remove(v);
    });
}

void FocuserDevice::remove(Vector& vector) {
    sent_.remove(vector);
    send_(wire::remove(kDeviceName, vector.name));
}

// A link the driver dropped (the controller went away) is an alert; the
// message the person saw has reached the clients already. An attempt the
// driver made on its own to link again ends as a connect does.
void FocuserDevice::followConnection() {
    if (connecting_) return;
    const bool connected = focuser_.connected();
    const bool attemptEnded = connection_.state == State::Busy && !ctx_.connection.running;
    if (connected == connectedShown_ && !attemptEnded) return;
    connectedShown_ = connected;
    if (connected) newLink();
    connection_.state = connected ? State::Ok : State::Alert;
    publish(connection_);
}

// An attempt while this client holds a link that was lost (the driver
// linking again on its own, or another client's connect) shows as a
// connect does: Busy until it ends.
void FocuserDevice::attemptStarted() {
    if (connecting_ || !focuser_.linked() || connection_.state == State::Busy) return;
    connection_.state = State::Busy;
    publish(connection_);
}

// A new link starts with its position at rest, whatever the last one left.
void FocuserDevice::newLink() {
    if (move_ != Move::None) return;
    otherMoveShown_ = false;
    absolute_.state = relative_.state = State::Ok;
}

// While the move this device asked for runs, its position goes out at
// least once a second.
void FocuserDevice::reportMovingPosition() {
    if (move_ != Move::None && moving() && ctx_.runtime.nowMs() - positionSentMs_ >= kMovingReportMs)
        publish(absolute_);
}

// A move this device did not ask for (another client's, a stored
// position's Goto, the hand box's, compensation's) shows on the position
// as Busy while the motor runs, and Ok once it is at rest. The positions
// of this device's own move are no other move.
void FocuserDevice::followOtherMoves() {
    const bool moving = motor_.moving(focuser_.connected());
    if (move_ != Move::None) return motor_.settle();
    if (moving == otherMoveShown_) return;
    otherMoveShown_ = moving;
    Vector& position = ctx_.state.g_bAbsolute ? absolute_ : relative_;
    position.state = moving ? State::Busy : State::Ok;
    publish(position);
}

// The move this device asked for last ends Ok only at its target, and
// otherwise with the reason it ended and where. A newer move of its own
// goes on in its place.
void FocuserDevice::moveEnded(const ClientMoves::Ticket& ticket, const ClientMoves::Outcome& outcome) {
    // A client move ends with the motor at rest.
    if (!ctx_.moves().underWay()) motor_.settle();
    if (move_ == Move::None || ticket != ticket_) return;
    if (outcome.end == End::Replaced && outcome.by == &focuser_) return;
    focuser_.endHeard(ticket);
    refreshValues();
    const QString at = QString::number(outcome.position);
    const auto tookOver = [&](const QString& who) {
        endMove(State::Idle, "Move: " + who + " took over at " + at, MessageKind::Warning);
    };
    switch (outcome.end) {
    case End::Reached: return endMove(State::Ok);
    case End::Halted:
        if (outcome.by == &focuser_) return endMove(State::Idle);
        if (outcome.by == ClientMoves::person())
            return endMove(State::Idle, "Move: the person's Stop halted the move at " + at, MessageKind::Warning);
        return endMove(State::Idle, "Move: another client halted the move at " + at, MessageKind::Warning);
    case End::Replaced: return tookOver(QStringLiteral("another client's move"));
    case End::HandBoxTookOver: return tookOver(QStringLiteral("the hand box"));
    case End::CompensationTookOver: return tookOver(QStringLiteral("temperature compensation"));
    case End::LinkLost: return endMove(State::Alert, linkLost(outcome.position));
    case End::Short: return endMove(State::Alert, "Move: the controller stopped answering; the motor stopped at " + at);
    case End::Refused: return endMove(State::Alert, outcome.error ? outcome.error->description : QString());
    }
}

QString FocuserDevice::linkLost(qint32 position) const {
    // The motor may have gone on after the last reply: say what was read, not where it is.
    const QString text = "Move: the link was lost; the last position read was " + QString::number(position);
    return ctx_.lastMessage.isEmpty() ? text : text + " (" + ctx_.lastMessage + ")";
}

// The message goes with the first property that shows the end, or on its
// own when the link took the properties away.
void FocuserDevice::endMove(State state, const QString& message, MessageKind kind) {
    move_ = Move::None;
    motor_.settle();
    bool told = message.isEmpty();
    for (Vector* v : {&absolute_, &relative_}) {
        if (v->state != State::Busy) continue;
        v->state = state;
        if (!sent_.defined(*v)) continue;
        publish(*v, told ? QString() : message, kind);
        told = true;
    }
    if (!told) this->message(message, kind);
}

// What changed since it was last sent goes out: the values, with the
// limits when they changed.
void FocuserDevice::publishChanged() {
    sent_.forEachChanged([this](Vector& v, SentRecord::Change change) {
        publish(v, {}, MessageKind::Error, change == SentRecord::Change::ValuesAndLimits);
    });
}

void FocuserDevice::define(Vector& vector) {
    sent_.define(vector);
    send_(wire::define(kDeviceName, vector));
}

// A client takes a second definition of a property it has for a mistake:
// its elements change only through a deletion first.
void FocuserDevice::redefine(Vector& vector) {
    send_(wire::remove(kDeviceName, vector.name));
    define(vector);
}

// A message that goes with a property says why a request failed, or why
// it ended as it did.
void FocuserDevice::publish(Vector& vector, const QString& message, MessageKind kind, bool withLimits) {
    if (!announced_ || !sent_.defined(vector)) {
        if (!message.isEmpty()) this->message(message, kind);
        return;
    }
    sent_.sent(vector, withLimits);
    if (&vector == &absolute_) positionSentMs_ = ctx_.runtime.nowMs();
    const QString why = message.isEmpty() ? message : wire::withSeverity(kind, message);
    send_(wire::set(kDeviceName, vector, why, withLimits));
}

}  // namespace indi
