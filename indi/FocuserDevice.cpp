#include "indi/FocuserDevice.h"

#include "core/DriverContext.h"
#include "core/DriverError.h"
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

// The member of a switch request that is On; empty when none is.
QString chosen(const Incoming& request) {
    for (const auto& [name, value] : request.members)
        if (value.compare(QLatin1String("On"), Qt::CaseInsensitive) == 0) return name;
    return {};
}

std::optional<QString> member(const Incoming& request, const QString& name) {
    for (const auto& [memberName, value] : request.members)
        if (memberName == name) return value;
    return std::nullopt;
}

const QString kNotANumber = QStringLiteral("%1: %2 is not a number");
const QString kOutOfRange = QStringLiteral("Move: ") + kOutOfRangeText;

}  // namespace

FocuserDevice::FocuserDevice(DriverContext& ctx, Send send)
    : ctx_(ctx),
      send_(std::move(send)),
      focuser_(ctx),
      self_(std::make_shared<FocuserDevice*>(this)),
      connection_(property::connection()),
      info_(driverInfo(QStringLiteral(DRAVO_VERSION))),
      absolute_(absolutePosition()),
      relative_(relativePosition()),
      motion_(property::motion()),
      max_(maxPosition()),
      sync_(syncPosition()),
      abort_(property::abort()),
      temperature_(property::temperature()),
      tempComp_(property::tempComp()),
      reverse_(property::reverseMotion()),
      stepSize_(property::stepSize()),
      maxIncrement_(property::maxIncrement()) {
    publishTimer_ = ctx_.runtime.startTimer(kPublishIntervalMs, [this] { tick(); });
}

FocuserDevice::~FocuserDevice() {
    ctx_.runtime.stopTimer(publishTimer_);
}

std::vector<Vector*> FocuserDevice::vectors() {
    return {&connection_, &info_,     &absolute_, &relative_, &motion_,       &max_,      &sync_,
            &abort_,      &temperature_, &tempComp_, &reverse_,  &stepSize_, &maxIncrement_};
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

void FocuserDevice::message(const QString& text, MessageKind kind) {
    send_(wire::message(kDeviceName, wire::withSeverity(kind, text)));
}

// getProperties only reads: it is answered even while the controller is
// busy. Whatever changes the state waits its turn at the gate.
void FocuserDevice::handle(const Incoming& request) {
    if (request.tag == u"getProperties")
        return ctx_.gate.admit(Gate::Access::Reads, [&] { getProperties(request); });
    if (request.device != kDeviceName) return;
    ctx_.gate.admit(Gate::Access::Changes, [weak = std::weak_ptr(self_), request] {
        const auto self = weak.lock();
        if (!self) return;
        FocuserDevice& device = **self;
        if (request.tag == u"newSwitchVector") return device.newSwitch(request);
        if (request.tag == u"newNumberVector") return device.newNumber(request);
        if (request.tag.startsWith(u"new"))
            device.message("INDI: " + request.name + " cannot be changed", MessageKind::Error);
    });
}

void FocuserDevice::getProperties(const Incoming& request) {
    if (!request.device.isEmpty() && request.device != kDeviceName) return;
    announced_ = true;
    refreshValues();
    connectedShown_ = focuser_.connected();
    for (Vector* v : vectors())
        if ((request.name.isEmpty() || request.name == v->name) && present(*v)) define(*v);
}

void FocuserDevice::newSwitch(const Incoming& request) {
    const QString on = chosen(request);
    if (request.name == kConnection) {
        if (on == kConnect) connectLink();
        if (on == kDisconnect) disconnectLink();
    } else if (request.name == kMotion) {
        if (on == kInward || on == kOutward) {
            motion_.select(on);
            motion_.state = State::Ok;
            publish(motion_);
        }
    } else if (request.name == kAbort) {
        if (on == kAbortElement) abortMove();
    } else if (request.name == kTempComp) {
        if (on == kTempCompOn || on == kTempCompOff) switchTempComp(on == kTempCompOn);
    } else if (request.name == kReverse && present(reverse_)) {
        if (on == kReverseOn || on == kReverseOff) switchReverse(on == kReverseOn);
    } else {
        message("INDI: no switch " + request.name, MessageKind::Error);
    }
}

void FocuserDevice::newNumber(const Incoming& request) {
    Vector* target = request.name == kAbsolutePosition && present(absolute_) ? &absolute_
                     : request.name == kRelativePosition                    ? &relative_
                     : request.name == kSync && present(sync_)              ? &sync_
                                                                             : nullptr;
    if (!target) return message("INDI: no settable number " + request.name, MessageKind::Error);
    const QString& element = target->elements.front().name;
    const std::optional<QString> text = member(request, element);
    if (!text) return refuse(*target, "Move: " + element + " is missing");
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value)) return refuse(*target, kNotANumber.arg(element, *text));
    if (target == &absolute_)
        moveTo(value);
    else if (target == &sync_)
        syncTo(value);
    else
        moveBy(value);
}

void FocuserDevice::refuse(Vector& vector, const QString& reason) {
    vector.state = State::Alert;
    refreshValues();
    publish(vector, reason);
}

// A client asking while another's connection attempt runs takes that
// attempt's outcome once it has ended (Focuser::linkThen). The connection
// switch ends Ok with the values of the linked focuser, or in Alert with
// the reason the link failed.
void FocuserDevice::connectLink() {
    connection_.state = State::Busy;
    publish(connection_);
    focuser_.linkThen([this](const std::optional<DriverError>& failure) {
        if (failure) return refuse(connection_, failure->description);
        connection_.state = State::Ok;
        connectedShown_ = true;
        refreshValues();
        publish(connection_);
        if (announced_) followPresence();
    });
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
void FocuserDevice::moveTo(double target) {
    refreshValues();
    const Element& e = absolute_.elements.front();
    if (target < e.min || target > e.max) return refuse(absolute_, kOutOfRange);
    startMove(qint32(std::lround(target)), Move::Absolute);
}

// Inward is toward position 0. An absolute focuser goes to the position
// that far away, which the Focuser keeps within its travel; a relative one
// takes the signed step count.
void FocuserDevice::moveBy(double steps) {
    refreshValues();
    const Element& e = relative_.elements.front();
    if (steps < e.min || steps > e.max) return refuse(relative_, kOutOfRange);
    relative_.elements.front().value = steps;
    const qint64 signedSteps = motion_.element(kInward).on ? -std::llround(steps) : std::llround(steps);
    if (!ctx_.state.g_bAbsolute) return startMove(qint32(signedSteps), Move::Relative);
    const qint64 target = std::clamp<qint64>(qint64(ctx_.state.g_lPosition) + signedSteps,
                                             std::numeric_limits<qint32>::min(),
                                             std::numeric_limits<qint32>::max());
    startMove(qint32(target), Move::Relative);
}

// Within the travel, as a move is.
void FocuserDevice::syncTo(double position) {
    refreshValues();
    const Element& e = sync_.elements.front();
    if (position < e.min || position > e.max) return refuse(sync_, "Sync: " + kOutOfRangeText);
    try {
        focuser_.sync(qint32(std::lround(position)));
    } catch (const DriverError& e) {
        return refuse(sync_, e.description);
    }
    sync_.state = State::Ok;
    refreshValues();
    publish(sync_);
}

void FocuserDevice::startMove(qint32 target, Move kind) {
    Vector& asked = kind == Move::Absolute ? absolute_ : relative_;
    try {
        focuser_.Move(target);
    } catch (const DriverError& e) {
        return refuse(asked, e.description);
    }
    move_ = kind;
    aborted_ = false;
    asked.state = State::Busy;
    publish(asked);
    if (kind == Move::Relative && present(absolute_)) {
        absolute_.state = State::Busy;
        publish(absolute_);
    }
    positionSentMs_ = ctx_.runtime.nowMs();
}

void FocuserDevice::abortMove() {
    try {
        focuser_.Halt();
    } catch (const DriverError& e) {
        abort_.elements.front().on = false;
        return refuse(abort_, e.description);
    }
    aborted_ = move_ != Move::None;
    abort_.elements.front().on = false;
    abort_.state = State::Ok;
    publish(abort_);
}

void FocuserDevice::switchTempComp(bool on) {
    try {
        focuser_.setTempComp(on);
    } catch (const DriverError& e) {
        return refuse(tempComp_, e.description);
    }
    tempComp_.state = State::Ok;
    refreshValues();
    publish(tempComp_);
}

void FocuserDevice::switchReverse(bool on) {
    focuser_.setReverse(on);
    reverse_.state = State::Ok;
    refreshValues();
    publish(reverse_);
}

}  // namespace indi
