// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <libindi/baseclient.h>
#include <libindi/basedevice.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// One element of a property as a client last heard it.
struct SeenElement {
    std::string name;
    double number = 0;
    double min = 0;
    double max = 0;
    std::string text = {};
    bool on = false;
};

// One property as a client last heard it.
struct SeenProperty {
    std::string name;
    std::string group;
    IPState state = IPS_IDLE;
    IPerm perm = IP_RW;
    std::vector<SeenElement> elements = {};

    const SeenElement* element(const std::string& elementName) const;
    // The number of that element; NaN when there is no such element.
    double number(const std::string& elementName) const;
    bool on(const std::string& elementName) const;
};

// One thing the client was told, in the order it was told.
struct Heard {
    enum class Kind { Defined, Updated, Removed, Message };
    Kind kind = Kind::Message;
    // What was defined, updated or removed.
    SeenProperty property = {};
    // A message's text, as libindi queues it: its time stamp, ": ", and the text.
    std::string message = {};
};

// A client of indiserver as KStars and Ekos are: libindi's BaseClient,
// whose listener thread hands what it hears over to the test's thread.
// Requests are sent as fresh vectors, so the test's thread never touches
// the properties the listener thread keeps.
class IndiClient : public INDI::BaseClient {
public:
    IndiClient(std::string device, int port);
    ~IndiClient() override;

    // Connects to indiserver, again and again until it listens.
    bool connectWithin(int timeoutMs);

    // How much has been heard so far: a place to wait from.
    size_t heardCount() const;
    // The first thing heard at or after from that matches, waiting up to
    // timeoutMs for it.
    std::optional<Heard> waitFor(size_t from, const std::function<bool(const Heard&)>& matches, int timeoutMs);
    // The messages heard from from on.
    std::vector<std::string> messagesSince(size_t from) const;
    // The property as last heard, while it is defined.
    std::optional<SeenProperty> property(const std::string& name) const;

    void setNumber(const std::string& property, const std::string& element, double value);
    void setText(const std::string& property, const std::string& element, const std::string& text);
    // Turns that switch on and the property's others off, as a client's
    // panel sends a switch vector.
    void select(const std::string& property, const std::string& element);

protected:
    void newProperty(INDI::Property property) override;
    void updateProperty(INDI::Property property) override;
    void removeProperty(INDI::Property property) override;
    void newMessage(INDI::BaseDevice device, int messageID) override;

private:
    using INDI::BaseClient::newMessage;
    using INDI::BaseClient::newProperty;
    using INDI::BaseClient::removeProperty;

    // A vector of this device's, with size elements to fill in.
    template <typename Vector>
    Vector request(const std::string& property, size_t size) const;
    void hear(Heard heard);

    const std::string device_;
    mutable std::mutex mutex_;
    std::condition_variable heardMore_;
    std::vector<Heard> heard_;
    std::vector<SeenProperty> defined_;
};
