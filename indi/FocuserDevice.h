// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DriverContext.h"
#include "core/Lifetime.h"
#include "core/Trace.h"
#include "driver/Focuser.h"
#include "indi/ConnectionTab.h"
#include "indi/DevicePart.h"
#include "indi/FocusingCore.h"
#include "indi/OptionsTab.h"
#include "indi/PresetsTab.h"
#include "indi/SentRecord.h"
#include "indi/Vector.h"
#include "indi/WireReader.h"
#include "platform/Runtime.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace indi {

// The focuser as one INDI device. Whoever talks to it (indiserver, for
// all its clients) is one client of the driver: one Focuser, whose checks,
// errors and moves are the ones Alpaca clients get. Requests come in as
// bytes of the INDI stream and the answers go out through send, so the
// device runs the same on standard input and output and on a test's
// buffers. Property reads never wait for a move: the values come from the
// driver's state, which the poll loop keeps up to date. The device is
// made of parts (the focusing, the Connection and Options tabs, the
// presets), each owning its properties; it routes each request to the
// owner of its property, shows and hides the properties as the state
// says, and sends what changed.
class FocuserDevice : private PartHost {
public:
    using Send = std::function<void(const QByteArray&)>;

    // How often the device looks for changes to send, ms.
    static constexpr int kPublishIntervalMs = 250;

    FocuserDevice(DriverContext& ctx, Send send);
    ~FocuserDevice();
    FocuserDevice(const FocuserDevice&) = delete;
    FocuserDevice& operator=(const FocuserDevice&) = delete;

    // Bytes of the INDI stream from the clients, cut anywhere.
    void receive(const QByteArray& bytes);
    // A message for the clients to show, with its severity's prefix.
    void message(const QString& text, MessageKind kind) override;

private:
    // The vector a request names, and who takes its new values.
    using Route = DevicePart::Changeable;

    void drain();
    void handle(const Incoming& request);
    void getProperties(const Incoming& request);
    void change(const Incoming& request);
    QHash<QString, Route> routes();
    void refuse(Vector& vector, const QString& reason) override;
    void accept(Vector& vector) override;
    // The client object's call: the property Ok, or Alert with its refusal.
    bool carryOut(Vector& asked, const std::function<void()>& call) override;

    // Settings changed by the setup dialog's rules (FocuserSetup.cpp).
    void changeSetup(Vector& asked, const QHash<QString, QString>& fields) override;

    // What the settings say of the port and the descriptions: read when a
    // client asks for the properties and when this device changed them,
    // not at every refresh, which must stay cheap.
    void readSettingsShown();

    // Keeping the clients up to date (FocuserPublication.cpp).
    void tick();
    void refreshValues() override;
    void followPresence();
    void removeFocuserProperties();
    // Whether the connected focuser is absolute; nothing while not connected.
    std::optional<bool> typeNow() const;
    void remove(Vector& vector);
    void publishChanged();

    // For the parts.
    bool connected() const override;
    bool defined(const Vector& vector) const override;
    void presenceChanged() override;

    bool present(const Vector& vector) const;
    // The same for a vector of that part.
    bool present(const Vector& vector, const DevicePart& part) const;
    // The part whose vector it is.
    const DevicePart& owner(const Vector& vector) const;
    // That of each vector, in the order of vectors().
    std::vector<const DevicePart*> partsInOrder();
    bool moving() const override;
    void define(Vector& vector);
    void redefine(Vector& vector) override;
    void publish(Vector& vector, const QString& message = {}, MessageKind kind = MessageKind::Error,
                 bool withLimits = false) override;
    // All the vectors, in the order the clients are given them.
    std::vector<Vector*> vectors();

    DriverContext& ctx_;
    Send send_;
    Focuser focuser_;
    WireReader reader_;
    std::deque<Incoming> pending_;
    Lifetime lifetime_;

    FocusingCore core_;
    ConnectionTab connectionTab_;
    OptionsTab optionsTab_;
    PresetsTab presetsTab_;
    std::vector<DevicePart*> parts_;
    // The part of each vector, in the order of vectors(): looked up on
    // every publishing tick for every property.
    const std::vector<const DevicePart*> partsInOrder_{partsInOrder()};
    // What the clients have been given of each property.
    SentRecord sent_{vectors()};

    // A client asked for the properties: from then on they are kept up to date.
    bool announced_ = false;
    // Each property a client may change, by name.
    QHash<QString, Route> routes_;
    // The type the focuser's properties were defined for; none while not connected.
    std::optional<bool> absoluteShown_;
    int publishTimer_ = -1;
};

}  // namespace indi
