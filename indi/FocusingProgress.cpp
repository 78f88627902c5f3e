// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/FocusingCore.h"

#include "core/DriverContext.h"
#include "device/Temperature.h"
#include "driver/Focuser.h"
#include "indi/FocuserProperties.h"

#include <algorithm>

// What the clients see of the focusing as it goes: its values, which of
// its properties are there, the link as it comes and goes, and the moves
// as they run and end.
namespace indi {

namespace {

using namespace property;
using End = ClientMoves::End;

}  // namespace

// The values as the driver's state holds them now; the states are the
// requests' business.
void FocusingCore::refresh() {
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
}

bool FocusingCore::always(const Vector& vector) const {
    return &vector == &connection_ || &vector == &info_;
}

// As libindi's focusers define them while connected: the temperature
// while a probe answers, the absolute position while the focuser is
// absolute, the step size while it is known.
bool FocusingCore::present(const Vector& vector) const {
    const DriverState& s = ctx_.state;
    if (&vector == &absolute_ || &vector == &sync_) return s.g_bAbsolute;
    if (&vector == &temperature_) return s.g_bCanTemp;
    if (&vector == &stepSize_) return s.g_bCanStepSize;
    return true;
}

void FocusingCore::announced() {
    connectedShown_ = focuser_.connected();
}

void FocusingCore::tick() {
    reportMovingPosition();
    followOtherMoves();
    followConnection();
}

void FocusingCore::published(const Vector& vector) {
    if (&vector == &absolute_) positionSentMs_ = ctx_.runtime.nowMs();
}

// A link the driver dropped (the controller went away) is an alert; the
// message the person saw has reached the clients already. An attempt the
// driver made on its own to link again ends as a connect does.
void FocusingCore::followConnection() {
    if (connecting_) return;
    const bool connected = focuser_.connected();
    const bool attemptEnded = connection_.state == State::Busy && !ctx_.connection.running;
    if (connected == connectedShown_ && !attemptEnded) return;
    connectedShown_ = connected;
    if (connected) newLink();
    connection_.state = connected ? State::Ok : State::Alert;
    host_.publish(connection_);
}

// An attempt while this client holds a link that was lost (the driver
// linking again on its own, or another client's connect) shows as a
// connect does: Busy until it ends.
void FocusingCore::attemptStarted() {
    if (connecting_ || !focuser_.linked() || connection_.state == State::Busy) return;
    connection_.state = State::Busy;
    host_.publish(connection_);
}

// A new link starts with its position at rest, whatever the last one left.
void FocusingCore::newLink() {
    if (move_ != Move::None) return;
    otherMoveShown_ = false;
    absolute_.state = relative_.state = State::Ok;
}

// While the move this client asked for runs, its position goes out at
// least once a second.
void FocusingCore::reportMovingPosition() {
    if (move_ != Move::None && focuser_.moving() && ctx_.runtime.nowMs() - positionSentMs_ >= kMovingReportMs)
        host_.publish(absolute_);
}

// A move this client did not ask for (another client's, a stored
// position's Goto, the hand box's, compensation's) shows on the position
// as Busy while the motor runs, and Ok once it is at rest. The positions
// of this client's own move are no other move.
void FocusingCore::followOtherMoves() {
    const bool moving = motor_.moving(focuser_.connected());
    if (move_ != Move::None) return motor_.settle();
    if (moving == otherMoveShown_) return;
    otherMoveShown_ = moving;
    Vector& position = ctx_.state.g_bAbsolute ? absolute_ : relative_;
    position.state = moving ? State::Busy : State::Ok;
    host_.publish(position);
}

// The move this client asked for last ends Ok only at its target, and
// otherwise with the reason it ended and where. A newer move of its own
// goes on in its place.
void FocusingCore::moveEnded(const ClientMoves::Ticket& ticket, const ClientMoves::Outcome& outcome) {
    // A client move ends with the motor at rest.
    if (!ctx_.moves().underWay()) motor_.settle();
    if (move_ == Move::None || ticket != ticket_) return;
    if (outcome.end == End::Replaced && outcome.by == &focuser_) return;
    focuser_.endHeard(ticket);
    host_.refreshValues();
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

QString FocusingCore::linkLost(qint32 position) const {
    // The motor may have gone on after the last reply: say what was read, not where it is.
    const QString text = "Move: the link was lost; the last position read was " + QString::number(position);
    return ctx_.lastMessage.isEmpty() ? text : text + " (" + ctx_.lastMessage + ")";
}

// The message goes with the first property that shows the end, or on its
// own when the link took the properties away.
void FocusingCore::endMove(State state, const QString& message, MessageKind kind) {
    move_ = Move::None;
    motor_.settle();
    bool told = message.isEmpty();
    for (Vector* v : {&absolute_, &relative_}) {
        if (v->state != State::Busy) continue;
        v->state = state;
        if (!host_.defined(*v)) continue;
        host_.publish(*v, told ? QString() : message, kind);
        told = true;
    }
    if (!told) host_.message(message, kind);
}

}  // namespace indi
