// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/FocusingCore.h"

#include "core/DriverContext.h"
#include "core/DriverError.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "driver/Focuser.h"
#include "indi/FocuserProperties.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The focusing's requests: the link, the moves, and the settings of Main
// Control.
namespace indi {

namespace {

using namespace property;

const QString kNotANumber = QStringLiteral("%1: %2 is not a number");
const QString kOutOfRange = QStringLiteral("Move: ") + kOutOfRangeText;
const QString kSetThePortHint = QStringLiteral(
    "; set the adapter's device path in the Connection tab's Ports (DEVICE_PORT), or pick it "
    "in System Ports (ls /dev/serial/by-id lists them)");
// The setup dialog's control the maximum position stands for.
const QString kMaxStepField = QStringLiteral("MaxStepTF");

}  // namespace

FocusingCore::FocusingCore(DriverContext& ctx, Focuser& focuser, PartHost& host)
    : DevicePart({&connection_, &info_, &absolute_, &relative_, &motion_, &max_, &sync_, &abort_, &temperature_,
                  &tempComp_, &reverse_, &backlashToggle_, &backlashSteps_, &stepSize_, &maxIncrement_}),
      ctx_(ctx), focuser_(focuser), host_(host), connection_(property::connection()),
      info_(driverInfo(QStringLiteral(DRAVO_VERSION))), absolute_(absolutePosition()), relative_(relativePosition()),
      motion_(property::motion()), max_(maxPosition()), sync_(syncPosition()), abort_(property::abort()),
      temperature_(property::temperature()), tempComp_(property::tempComp()), reverse_(property::reverseMotion()),
      backlashToggle_(property::backlashToggle()), backlashSteps_(property::backlashSteps()),
      stepSize_(property::stepSize()), maxIncrement_(property::maxIncrement()), motor_(ctx) {
    moveEnds_ = ctx_.moves().onEnd(
        [this](const ClientMoves::Ticket& ticket, const ClientMoves::Outcome& outcome) { moveEnded(ticket, outcome); });
    attempts_ = ctx_.connection.starts.add([this] { attemptStarted(); });
}

std::vector<DevicePart::Changeable> FocusingCore::changeable() {
    return {changedBy(connection_, this, &FocusingCore::switchConnection),
            changedBy(absolute_, this, &FocusingCore::moveTo),
            changedBy(relative_, this, &FocusingCore::moveBy),
            changedBy(motion_, this, &FocusingCore::switchMotion),
            changedBy(max_, this, &FocusingCore::setMaxPosition),
            changedBy(sync_, this, &FocusingCore::syncTo),
            changedBy(abort_, this, &FocusingCore::switchAbort),
            changedBy(tempComp_, this, &FocusingCore::switchTempComp),
            changedBy(reverse_, this, &FocusingCore::switchReverse),
            changedBy(backlashToggle_, this, &FocusingCore::switchBacklash),
            changedBy(backlashSteps_, this, &FocusingCore::setBacklash)};
}

void FocusingCore::switchConnection(const Incoming& request) {
    const QString on = request.chosen();
    if (on == kConnect) connectLink();
    if (on == kDisconnect) disconnectLink();
}

void FocusingCore::switchMotion(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kInward && on != kOutward) return;
    motion_.select(on);
    host_.accept(motion_);
}

// The value of a one-number request, checked to be a number; a refusal
// otherwise.
std::optional<double> FocusingCore::numberOf(Vector& vector, const Incoming& request) {
    const QString& element = vector.elements.front().name;
    const std::optional<QString> text = request.member(element);
    if (!text) {
        host_.refuse(vector, vector.label + ": " + element + " is missing");
        return std::nullopt;
    }
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        host_.refuse(vector, kNotANumber.arg(element, *text));
        return std::nullopt;
    }
    return value;
}

// A client asking while another's connection attempt runs takes that
// attempt's outcome once it has ended (Focuser::linkThen). The connection
// switch ends Ok with the values of the linked focuser, or in Alert with
// the reason the link failed and what the port said of it.
void FocusingCore::connectLink() {
    connection_.state = State::Busy;
    host_.publish(connection_);
    connecting_ = true;
    focuser_.linkThen([this](const std::optional<DriverError>& failure) {
        connecting_ = false;
        if (failure) {
            const QString why = connectFailure();
            return host_.refuse(connection_, why.isEmpty() ? failure->description : failure->description + ": " + why);
        }
        connectedShown_ = true;
        newLink();
        host_.accept(connection_);
        host_.presenceChanged();
    });
}

// What the port said; for a missing device, the remedy an INDI user has
// in front of them, the Connection tab, in place of the settings file.
QString FocusingCore::connectFailure() const {
    const auto& attempt = ctx_.connection;
    if (attempt.mapHint.isEmpty() || !attempt.failure.endsWith(attempt.mapHint)) return attempt.failure;
    return attempt.failure.chopped(attempt.mapHint.size()) + kSetThePortHint;
}

void FocusingCore::disconnectLink() {
    focuser_.setLink(false);
    connectedShown_ = false;
    connection_.state = State::Idle;
    host_.refreshValues();
    host_.publish(connection_);
    host_.presenceChanged();
}

// The property's limits are INDI's range for the request: a target
// outside them is refused rather than taken as the nearest end.
void FocusingCore::moveTo(const Incoming& request) {
    const std::optional<double> target = numberOf(absolute_, request);
    if (!target) return;
    host_.refreshValues();
    const Element& e = absolute_.elements.front();
    if (*target < e.min || *target > e.max) return host_.refuse(absolute_, kOutOfRange);
    startMove(qint32(std::lround(*target)), Move::Absolute);
}

// Inward is toward position 0. An absolute focuser goes to the position
// that far away, which the Focuser keeps within its travel; a relative one
// takes the signed step count, up to the travel, in pieces of at most Max
// Increment.
void FocusingCore::moveBy(const Incoming& request) {
    const std::optional<double> steps = numberOf(relative_, request);
    if (!steps) return;
    host_.refreshValues();
    const Element& e = relative_.elements.front();
    if (*steps < e.min || *steps > e.max) return host_.refuse(relative_, kOutOfRange);
    relative_.elements.front().value = *steps;
    const qint64 signedSteps = motion_.element(kInward).on ? -std::llround(*steps) : std::llround(*steps);
    if (!ctx_.state.g_bAbsolute) return startMove(qint32(signedSteps), Move::Relative);
    const qint64 target = std::clamp<qint64>(qint64(ctx_.state.g_lPosition) + signedSteps,
                                             std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    startMove(qint32(target), Move::Relative);
}

// Within the travel, as a move is.
void FocusingCore::syncTo(const Incoming& request) {
    const std::optional<double> position = numberOf(sync_, request);
    if (!position) return;
    host_.refreshValues();
    const Element& e = sync_.elements.front();
    if (*position < e.min || *position > e.max) return host_.refuse(sync_, "Sync: " + kOutOfRangeText);
    host_.carryOut(sync_, [&] { focuser_.sync(qint32(std::lround(*position))); });
}

// A relative move shows Busy on the absolute position too, where there is one.
void FocusingCore::startMove(qint32 target, Move kind) {
    Vector& asked = kind == Move::Absolute ? absolute_ : relative_;
    try {
        ticket_ = focuser_.Move(target, Increment::InPieces);
    } catch (const DriverError& e) {
        return host_.refuse(asked, e.description);
    }
    move_ = kind;
    otherMoveShown_ = false;
    asked.state = State::Busy;
    host_.publish(asked);
    if (kind == Move::Relative && present(absolute_)) {
        absolute_.state = State::Busy;
        host_.publish(absolute_);
    }
    positionSentMs_ = ctx_.runtime.nowMs();
}

void FocusingCore::switchAbort(const Incoming& request) {
    if (request.chosen() != kAbortElement) return;
    abort_.elements.front().on = false;
    host_.carryOut(abort_, [this] { focuser_.Halt(); });
}

void FocusingCore::switchTempComp(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kTempCompOn && on != kTempCompOff) return;
    host_.carryOut(tempComp_, [&] { focuser_.setTempComp(on == kTempCompOn); });
}

void FocusingCore::switchReverse(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kReverseOn && on != kReverseOff) return;
    focuser_.setReverse(on == kReverseOn);
    host_.accept(reverse_);
}

// Stored at once; the next client move takes it.
void FocusingCore::switchBacklash(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kReverseOn && on != kReverseOff) return;
    ctx_.state.clientBacklash = on == kReverseOn;
    settings::write(ctx_, setting::ClientBacklash, ctx_.state.clientBacklash);
    host_.accept(backlashToggle_);
}

void FocusingCore::setBacklash(const Incoming& request) {
    const std::optional<double> steps = numberOf(backlashSteps_, request);
    if (!steps) return;
    const Element& e = backlashSteps_.elements.front();
    if (*steps < e.min || *steps > e.max) return host_.refuse(backlashSteps_, "Backlash: " + kOutOfRangeText);
    ctx_.state.clientBacklashSteps = qint32(std::lround(*steps));
    settings::write(ctx_, setting::ClientBacklashSteps, ctx_.state.clientBacklashSteps);
    host_.accept(backlashSteps_);
}

// As typed into the setup dialog's box, which rounds and checks it.
void FocusingCore::setMaxPosition(const Incoming& request) {
    if (!numberOf(max_, request)) return;
    if (!ctx_.state.g_bAbsolute)
        return host_.refuse(max_, QStringLiteral("Max. Position: a relative focuser has no maximum position"));
    if (focuser_.moving()) return host_.refuse(max_, QStringLiteral("Max. Position: the focuser is moving"));
    host_.changeSetup(max_, {{kMaxStepField, request.member(kMaxElement)->trimmed()}});
}

}  // namespace indi
