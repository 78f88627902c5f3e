// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/FocuserDevice.h"

#include "core/DriverContext.h"
#include "core/DriverError.h"
#include "device/Gate.h"
#include "indi/FocuserProperties.h"
#include "indi/Wire.h"
#include "platform/Runtime.h"

namespace indi {

namespace {

using namespace property;

// The tag a change request must carry for a vector of this kind; change() turns down a
// newTextVector aimed at a switch, for example.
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
    : ctx_(ctx), send_(std::move(send)), focuser_(ctx), core_(ctx, focuser_, *this), connectionTab_(ctx, *this),
      optionsTab_(ctx, focuser_, *this),
      presetsTab_(ctx, focuser_, *this), parts_{&core_, &connectionTab_, &optionsTab_, &presetsTab_} {
    routes_ = routes();
    readSettingsShown();
    publishTimer_ = ctx_.runtime.startTimer(kPublishIntervalMs, [this] { tick(); });
}

FocuserDevice::~FocuserDevice() {
    ctx_.runtime.stopTimer(publishTimer_);
}

// Those always there first, then the connected focuser's, each group in
// the parts' order: as a libindi device defines its properties, and then
// its focuser's at connect.
std::vector<Vector*> FocuserDevice::vectors() {
    std::vector<Vector*> all;
    for (const bool stays : {true, false})
        for (const DevicePart* part : parts_)
            for (Vector* v : part->vectors())
                if (part->always(*v) == stays) all.push_back(v);
    return all;
}

// Each part's vectors to that part.
QHash<QString, FocuserDevice::Route> FocuserDevice::routes() {
    QHash<QString, Route> table;
    for (DevicePart* part : parts_)
        for (Route& route : part->changeable()) table.insert(route.vector->name, std::move(route));
    return table;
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
        // Taken off the queue before it is handled: a nested drain() inside handle() then starts
        // at the next request instead of repeating this one.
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
    for (DevicePart* part : parts_) part->announced();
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

void FocuserDevice::presenceChanged() {
    if (announced_) followPresence();
}

// The refresh comes before publish(), so that the refusal goes out with the values in force.
void FocuserDevice::refuse(Vector& vector, const QString& reason) {
    vector.state = State::Alert;
    refreshValues();
    publish(vector, reason);
}

// Settings are read again because the request may have changed them, the port or a description for
// instance.
void FocuserDevice::accept(Vector& vector) {
    vector.state = State::Ok;
    readSettingsShown();
    refreshValues();
    publish(vector);
}

// Runs the call at once, so callers may capture locals by reference. Only DriverError becomes a
// refusal; any other exception passes through. False tells the caller to skip what should follow a
// success.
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

}  // namespace indi
