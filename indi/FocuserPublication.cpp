// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/FocuserDevice.h"

#include "core/DriverContext.h"
#include "indi/FocuserProperties.h"
#include "indi/Wire.h"
#include "platform/Runtime.h"

#include <algorithm>

// How the device keeps its clients up to date: the properties that come
// and go with the driver's state, and the values that change.
namespace indi {

namespace {

using namespace property;

}  // namespace

void FocuserDevice::tick() {
    if (!announced_) return;
    refreshValues();
    for (DevicePart* part : parts_) part->tick();
    followPresence();
    publishChanged();
}

void FocuserDevice::refreshValues() {
    for (DevicePart* part : parts_) part->refresh();
}

void FocuserDevice::readSettingsShown() {
    for (DevicePart* part : parts_) part->readSettings();
}

// The connection, the driver's description and the Connection and
// Options tabs are always there; the focuser's own properties while it is
// connected, as their parts say.
bool FocuserDevice::present(const Vector& vector) const {
    return present(vector, owner(vector));
}

bool FocuserDevice::present(const Vector& vector, const DevicePart& part) const {
    if (part.always(vector)) return true;
    return focuser_.connected() && part.present(vector);
}

// Every vector the device shows is one of its parts'.
const DevicePart& FocuserDevice::owner(const Vector& vector) const {
    return **std::find_if(parts_.begin(), parts_.end(), [&](const DevicePart* part) { return part->owns(vector); });
}

std::vector<const DevicePart*> FocuserDevice::partsInOrder() {
    std::vector<const DevicePart*> parts;
    for (const Vector* v : vectors()) parts.push_back(&owner(*v));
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
        if (present(v, *partsInOrder_[at]) == shown) return;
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
        if (shown && !partsInOrder_[at]->always(v)) remove(v);
    });
}

void FocuserDevice::remove(Vector& vector) {
    sent_.remove(vector);
    send_(wire::remove(kDeviceName, vector.name));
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
    core_.published(vector);
    const QString why = message.isEmpty() ? message : wire::withSeverity(kind, message);
    send_(wire::set(kDeviceName, vector, why, withLimits));
}

}  // namespace indi
