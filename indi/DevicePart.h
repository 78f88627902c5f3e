// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "indi/Vector.h"
#include "indi/WireReader.h"
#include "platform/Runtime.h"

#include <QHash>
#include <QString>

#include <functional>

#include <utility>
#include <vector>

namespace indi {

// What the device does for its parts: the sending, with what was last
// sent of each property, and the states a request ends in.
class PartHost {
public:
    virtual bool connected() const = 0;
    virtual bool defined(const Vector& vector) const = 0;
    // Deletes and defines again a property the clients have.
    virtual void redefine(Vector& vector) = 0;
    virtual void publish(Vector& vector, const QString& message = {}, MessageKind kind = MessageKind::Error,
                         bool withLimits = false) = 0;
    // The request refused (Alert, with its reason) or taken (Ok), with the values now.
    virtual void refuse(Vector& vector, const QString& reason) = 0;
    virtual void accept(Vector& vector) = 0;
    virtual void message(const QString& text, MessageKind kind) = 0;
    // The focuser object's call: the property Ok, or Alert with its refusal.
    virtual bool carryOut(Vector& asked, const std::function<void()>& call) = 0;
    // The setup dialog's controls changed by its rules, the property Busy meanwhile.
    virtual void changeSetup(Vector& asked, const QHash<QString, QString>& fields) = 0;
    // What decides which properties are shown changed (a setting, the
    // link): once a client asked for them, they come and go to match.
    virtual void presenceChanged() = 0;
    // Every part's values as the driver's state holds them now.
    virtual void refreshValues() = 0;
    virtual bool moving() const = 0;

protected:
    ~PartHost() = default;
};

// A group of the device's properties, whose vectors it owns and answers
// for: their values, whether they are shown, and a client's new values.
class DevicePart {
public:
    virtual ~DevicePart() = default;
    // Its vectors, in the order the clients are given them.
    const std::vector<Vector*>& vectors() const { return vectors_; }
    bool owns(const Vector& vector) const;
    // A vector a client may change, and who takes its new values.
    struct Changeable {
        Vector* vector;
        std::function<void(const Incoming&)> take;
    };
    // Each of its vectors a client may change, with the handler of its requests.
    virtual std::vector<Changeable> changeable() = 0;
    // Whether one of its vectors stays while the focuser is not connected,
    // and whether it is there now that it is.
    virtual bool always(const Vector& /*vector*/) const { return true; }
    virtual bool present(const Vector& /*vector*/) const { return true; }
    // Its values as the driver's state holds them now.
    virtual void refresh() {}
    // A client asked for the properties: they are given as they are now.
    virtual void announced() {}
    // Its share of the device's look for changes, before they go out.
    virtual void tick() {}
    // What the settings say of it: read when a client asks for the
    // properties and when the device changed them, not at every refresh.
    virtual void readSettings() {}

protected:
    explicit DevicePart(std::vector<Vector*> vectors) : vectors_(std::move(vectors)) {}
    // vector's requests to part's handler.
    template <typename Part>
    static Changeable changedBy(Vector& vector, Part* part, void (Part::*handler)(const Incoming&)) {
        return {&vector, [part, handler](const Incoming& request) { (part->*handler)(request); }};
    }

private:
    std::vector<Vector*> vectors_;
};

}  // namespace indi
