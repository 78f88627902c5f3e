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

QString valuesText(const Vector& v) {
    QString text = wire::stateText(v.state);
    for (const Element& e : v.elements)
        text += u'|' + e.text + u'|' + QString::number(e.value, 'g', 15) + (e.on ? u'1' : u'0');
    return text;
}

QString limitsText(const Vector& v) {
    QString text;
    for (const Element& e : v.elements)
        text += QString::number(e.min, 'g', 15) + u'|' + QString::number(e.max, 'g', 15) + u'|';
    return text;
}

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
    const DevicePart& part = owner(vector);
    if (part.always(vector)) return true;
    return focuser_.connected() && part.present(vector);
}

bool FocuserDevice::always(const Vector& vector) const {
    return owner(vector).always(vector);
}

// Every vector the device shows is one of its parts'.
const DevicePart& FocuserDevice::owner(const Vector& vector) const {
    return **std::find_if(parts_.begin(), parts_.end(), [&](const DevicePart* part) { return part->owns(vector); });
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
    for (Vector* v : vectors()) {
        const bool shown = defined_.contains(v->name);
        if (present(*v) && !shown) {
            define(*v);
        } else if (!present(*v) && shown) {
            remove(*v);
        }
    }
}

std::optional<bool> FocuserDevice::typeNow() const {
    return focuser_.connected() ? std::optional(ctx_.state.g_bAbsolute) : std::nullopt;
}

void FocuserDevice::removeFocuserProperties() {
    for (Vector* v : vectors())
        if (!always(*v) && defined_.contains(v->name)) remove(*v);
}

void FocuserDevice::remove(Vector& vector) {
    defined_.remove(vector.name);
    sentValues_.remove(vector.name);
    send_(wire::remove(kDeviceName, vector.name));
}

// What changed since it was last sent goes out: the values, with the
// limits when they changed.
void FocuserDevice::publishChanged() {
    for (Vector* v : vectors()) {
        if (!defined_.contains(v->name)) continue;
        const bool limitsChanged = sentLimits_.value(v->name) != limitsText(*v);
        if (limitsChanged || sentValues_.value(v->name) != valuesText(*v))
            publish(*v, {}, MessageKind::Error, limitsChanged);
    }
}

void FocuserDevice::define(Vector& vector) {
    defined_.insert(vector.name);
    sentValues_[vector.name] = valuesText(vector);
    sentLimits_[vector.name] = limitsText(vector);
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
    if (!announced_ || !defined_.contains(vector.name)) {
        if (!message.isEmpty()) this->message(message, kind);
        return;
    }
    sentValues_[vector.name] = valuesText(vector);
    if (withLimits) sentLimits_[vector.name] = limitsText(vector);
    core_.published(vector);
    const QString why = message.isEmpty() ? message : wire::withSeverity(kind, message);
    send_(wire::set(kDeviceName, vector, why, withLimits));
}

}  // namespace indi
