// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/FocuserDevice.h"

#include "core/DriverContext.h"
#include "core/DriverError.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "device/Gate.h"
#include "indi/FocuserProperties.h"
#include "indi/Wire.h"
#include "platform/Runtime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace indi {

namespace {

using namespace property;

const QString kNotANumber = QStringLiteral("%1: %2 is not a number");
const QString kOutOfRange = QStringLiteral("Move: ") + kOutOfRangeText;
const QString kSetThePortHint = QStringLiteral(
    "; set the adapter's device path in the Connection tab's Ports (DEVICE_PORT), or pick it "
    "in System Ports (ls /dev/serial/by-id lists them)");

QString tagKind(Kind kind) {
    switch (kind) {
    case Kind::Text: return QStringLiteral("newTextVector");
    case Kind::Number: return QStringLiteral("newNumberVector");
    case Kind::Switch: return QStringLiteral("newSwitchVector");
    }
    return {};
}

}  // namespace

FocuserDevice::FocuserDevice(DriverContext& ctx, Send send)
    : ctx_(ctx), send_(std::move(send)), focuser_(ctx), connection_(property::connection()),
      info_(driverInfo(QStringLiteral(DRAVO_VERSION))), connectionTab_(ctx, *this), optionsTab_(ctx, focuser_, *this),
      absolute_(absolutePosition()), relative_(relativePosition()), motion_(property::motion()), max_(maxPosition()),
      sync_(syncPosition()), abort_(property::abort()), temperature_(property::temperature()),
      tempComp_(property::tempComp()), reverse_(property::reverseMotion()), backlashToggle_(property::backlashToggle()),
      backlashSteps_(property::backlashSteps()), stepSize_(property::stepSize()),
      maxIncrement_(property::maxIncrement()),
      presetsTab_(ctx, focuser_, *this), parts_{&connectionTab_, &optionsTab_, &presetsTab_}, motor_(ctx) {
    routes_ = routes();
    readSettingsShown();
    publishTimer_ = ctx_.runtime.startTimer(kPublishIntervalMs, [this] { tick(); });
    moveEnds_ = ctx_.moves().onEnd(
        [this](const ClientMoves::Ticket& ticket, const ClientMoves::Outcome& outcome) { moveEnded(ticket, outcome); });
    attempts_ = ctx_.connection.starts.add([this] { attemptStarted(); });
}

FocuserDevice::~FocuserDevice() {
    ctx_.runtime.stopTimer(publishTimer_);
}

std::vector<Vector*> FocuserDevice::vectors() {
    std::vector<Vector*> all = {&connection_, &info_};
    const auto append = [&all](const DevicePart& part) {
        all.insert(all.end(), part.vectors().begin(), part.vectors().end());
    };
    append(connectionTab_);
    append(optionsTab_);
    all.insert(all.end(), {&absolute_, &relative_, &motion_, &max_, &sync_, &abort_, &temperature_, &tempComp_,
                           &reverse_, &backlashToggle_, &backlashSteps_, &stepSize_, &maxIncrement_});
    append(presetsTab_);
    return all;
}

// The device's own handlers, and each part's vectors to that part.
QHash<QString, FocuserDevice::Route> FocuserDevice::routes() {
    QHash<QString, Route> table;
    for (const Change& c : changes())
        table.insert(c.vector->name, {c.vector, [this, handle = c.handle](const Incoming& r) { (this->*handle)(r); }});
    for (DevicePart* part : parts_)
        for (Vector* v : part->changeable())
            table.insert(v->name, {v, [part, v](const Incoming& r) { part->change(*v, r); }});
    return table;
}

// What a client may change, and the handler of each request.
std::vector<FocuserDevice::Change> FocuserDevice::changes() {
    return {{&connection_, &FocuserDevice::switchConnection},
            {&absolute_, &FocuserDevice::moveTo},
            {&relative_, &FocuserDevice::moveBy},
            {&motion_, &FocuserDevice::switchMotion},
            {&max_, &FocuserDevice::setMaxPosition},
            {&sync_, &FocuserDevice::syncTo},
            {&abort_, &FocuserDevice::switchAbort},
            {&tempComp_, &FocuserDevice::switchTempComp},
            {&reverse_, &FocuserDevice::switchReverse},
            {&backlashToggle_, &FocuserDevice::switchBacklash},
            {&backlashSteps_, &FocuserDevice::setBacklash}};
}

void FocuserDevice::receive(const QByteArray& bytes) {
    Parsed parsed = reader_.feed(bytes);
    for (const QString& error : parsed.errors) message(error, MessageKind::Error);
    for (Incoming& request : parsed.elements) pending_.push_back(std::move(request));
    drain();
}

// A request may let events run (a connection attempt, a message box), and
// requests that arrive meanwhile are taken from the same queue, in order.
void FocuserDevice::drain() {
    while (!pending_.empty()) {
        const Incoming request = std::move(pending_.front());
        pending_.pop_front();
        handle(request);
    }
}

// The start-up trail and traces only while a client asked for them.
void FocuserDevice::message(const QString& text, MessageKind kind) {
    if (kind == MessageKind::Trail && !optionsTab_.debugging()) return;
    send_(wire::message(kDeviceName, wire::withSeverity(kind, text)));
}

// getProperties only reads: it is answered even while the controller is
// busy. Whatever changes the state waits its turn at the gate; an abort
// goes ahead of the changes waiting there.
void FocuserDevice::handle(const Incoming& request) {
    if (request.tag == u"getProperties") return ctx_.gate.admit(Gate::Access::Reads, [&] { getProperties(request); });
    if (request.device != kDeviceName) return;
    const auto access = request.name == kAbort ? Gate::Access::Halt : Gate::Access::Changes;
    ctx_.gate.admit(access, lifetime_.guard([this, request] { change(request); }));
}

void FocuserDevice::getProperties(const Incoming& request) {
    if (!request.device.isEmpty() && request.device != kDeviceName) return;
    announced_ = true;
    readSettingsShown();
    refreshValues();
    connectedShown_ = focuser_.connected();
    absoluteShown_ = typeNow();
    for (Vector* v : vectors())
        if ((request.name.isEmpty() || request.name == v->name) && present(*v)) define(*v);
}

void FocuserDevice::change(const Incoming& request) {
    if (!request.tag.startsWith(u"new")) return;
    const auto route = routes_.constFind(request.name);
    if (route != routes_.constEnd() && request.tag == tagKind(route->vector->kind)) {
        if (present(*route->vector)) return route->take(request);
        const QString why = focuser_.connected() ? " is not there for this focuser" : ": the focuser is not connected";
        return message("INDI: " + request.name + why, MessageKind::Error);
    }
    message("INDI: " + request.name + " cannot be changed", MessageKind::Error);
}

bool FocuserDevice::connected() const {
    return focuser_.connected();
}

bool FocuserDevice::defined(const Vector& vector) const {
    return sent_.defined(vector);
}

void FocuserDevice::switchConnection(const Incoming& request) {
    const QString on = request.chosen();
    if (on == kConnect) connectLink();
    if (on == kDisconnect) disconnectLink();
}

void FocuserDevice::switchMotion(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kInward && on != kOutward) return;
    motion_.select(on);
    accept(motion_);
}

// The value of a one-number request, checked to be a number; a refusal
// otherwise.
std::optional<double> FocuserDevice::numberOf(Vector& vector, const Incoming& request) {
    const QString& element = vector.elements.front().name;
    const std::optional<QString> text = request.member(element);
    if (!text) {
        refuse(vector, vector.label + ": " + element + " is missing");
        return std::nullopt;
    }
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        refuse(vector, kNotANumber.arg(element, *text));
        return std::nullopt;
    }
    return value;
}

void FocuserDevice::refuse(Vector& vector, const QString& reason) {
    vector.state = State::Alert;
    refreshValues();
    publish(vector, reason);
}

void FocuserDevice::accept(Vector& vector) {
    vector.state = State::Ok;
    readSettingsShown();
    refreshValues();
    publish(vector);
}

bool FocuserDevice::carryOut(Vector& asked, const std::function<void()>& call) {
    try {
        call();
    } catch (const DriverError& e) {
        refuse(asked, e.description);
        return false;
    }
    accept(asked);
    return true;
}

// A client asking while another's connection attempt runs takes that
// attempt's outcome once it has ended (Focuser::linkThen). The connection
// switch ends Ok with the values of the linked focuser, or in Alert with
// the reason the link failed and what the port said of it.
void FocuserDevice::connectLink() {
    connection_.state = State::Busy;
    publish(connection_);
    connecting_ = true;
    focuser_.linkThen([this](const std::optional<DriverError>& failure) {
        connecting_ = false;
        if (failure) {
            const QString why = connectFailure();
            return refuse(connection_, why.isEmpty() ? failure->description : failure->description + ": " + why);
        }
        connectedShown_ = true;
        newLink();
        accept(connection_);
        if (announced_) followPresence();
    });
}

// What the port said; for a missing device, the remedy an INDI user has
// in front of them, the Connection tab, in place of the settings file.
QString FocuserDevice::connectFailure() const {
    const auto& attempt = ctx_.connection;
    if (attempt.mapHint.isEmpty() || !attempt.failure.endsWith(attempt.mapHint)) return attempt.failure;
    return attempt.failure.chopped(attempt.mapHint.size()) + kSetThePortHint;
}

void FocuserDevice::disconnectLink() {
    focuser_.setLink(false);
    connectedShown_ = false;
    connection_.state = State::Idle;
    refreshValues();
    publish(connection_);
    if (announced_) followPresence();
}

// The property's limits are INDI's range for the request: a target
// outside them is refused rather than taken as the nearest end.
void FocuserDevice::moveTo(const Incoming& request) {
    const std::optional<double> target = numberOf(absolute_, request);
    if (!target) return;
    refreshValues();
    const Element& e = absolute_.elements.front();
    if (*target < e.min || *target > e.max) return refuse(absolute_, kOutOfRange);
    startMove(qint32(std::lround(*target)), Move::Absolute);
}

// Inward is toward position 0. An absolute focuser goes to the position
// that far away, which the Focuser keeps within its travel; a relative one
// takes the signed step count, up to the travel, in pieces of at most Max
// Increment.
void FocuserDevice::moveBy(const Incoming& request) {
    const std::optional<double> steps = numberOf(relative_, request);
    if (!steps) return;
    refreshValues();
    const Element& e = relative_.elements.front();
    if (*steps < e.min || *steps > e.max) return refuse(relative_, kOutOfRange);
    relative_.elements.front().value = *steps;
    const qint64 signedSteps = motion_.element(kInward).on ? -std::llround(*steps) : std::llround(*steps);
    if (!ctx_.state.g_bAbsolute) return startMove(qint32(signedSteps), Move::Relative);
    const qint64 target = std::clamp<qint64>(qint64(ctx_.state.g_lPosition) + signedSteps,
                                             std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    startMove(qint32(target), Move::Relative);
}

// Within the travel, as a move is.
void FocuserDevice::syncTo(const Incoming& request) {
    const std::optional<double> position = numberOf(sync_, request);
    if (!position) return;
    refreshValues();
    const Element& e = sync_.elements.front();
    if (*position < e.min || *position > e.max) return refuse(sync_, "Sync: " + kOutOfRangeText);
    carryOut(sync_, [&] { focuser_.sync(qint32(std::lround(*position))); });
}

void FocuserDevice::startMove(qint32 target, Move kind) {
    Vector& asked = kind == Move::Absolute ? absolute_ : relative_;
    try {
        ticket_ = focuser_.Move(target, Increment::InPieces);
    } catch (const DriverError& e) {
        return refuse(asked, e.description);
    }
    move_ = kind;
    otherMoveShown_ = false;
    asked.state = State::Busy;
    publish(asked);
    if (kind == Move::Relative && present(absolute_)) {
        absolute_.state = State::Busy;
        publish(absolute_);
    }
    positionSentMs_ = ctx_.runtime.nowMs();
}

void FocuserDevice::switchAbort(const Incoming& request) {
    if (request.chosen() != kAbortElement) return;
    abort_.elements.front().on = false;
    carryOut(abort_, [this] { focuser_.Halt(); });
}

void FocuserDevice::switchTempComp(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kTempCompOn && on != kTempCompOff) return;
    carryOut(tempComp_, [&] { focuser_.setTempComp(on == kTempCompOn); });
}

void FocuserDevice::switchReverse(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kReverseOn && on != kReverseOff) return;
    focuser_.setReverse(on == kReverseOn);
    accept(reverse_);
}

// Stored at once; the next client move takes it.
void FocuserDevice::switchBacklash(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kReverseOn && on != kReverseOff) return;
    ctx_.state.clientBacklash = on == kReverseOn;
    settings::write(ctx_, setting::ClientBacklash, ctx_.state.clientBacklash);
    accept(backlashToggle_);
}

void FocuserDevice::setBacklash(const Incoming& request) {
    const std::optional<double> steps = numberOf(backlashSteps_, request);
    if (!steps) return;
    const Element& e = backlashSteps_.elements.front();
    if (*steps < e.min || *steps > e.max) return refuse(backlashSteps_, "Backlash: " + kOutOfRangeText);
    ctx_.state.clientBacklashSteps = qint32(std::lround(*steps));
    settings::write(ctx_, setting::ClientBacklashSteps, ctx_.state.clientBacklashSteps);
    accept(backlashSteps_);
}

}  // namespace indi
