// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/IndiClient.h"

#include <libindi/indipropertynumber.h>
#include <libindi/indipropertyswitch.h>
#include <libindi/indipropertytext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Each of the property's elements, as its kind of vector holds them.
std::vector<SeenElement> elementsOf(const INDI::Property& property) {
    std::vector<SeenElement> elements;
    if (auto* numbers = property.getNumber())
        for (const auto& e : *numbers)
            elements.push_back({.name = e.getName(), .number = e.getValue(), .min = e.getMin(), .max = e.getMax()});
    if (auto* switches = property.getSwitch())
        for (const auto& e : *switches) elements.push_back({.name = e.getName(), .on = e.getState() == ISS_ON});
    if (auto* texts = property.getText())
        for (const auto& e : *texts) elements.push_back({.name = e.getName(), .text = e.getText()});
    return elements;
}

SeenProperty seen(const INDI::Property& property) {
    return {.name = property.getName(),
            .group = property.getGroupName(),
            .state = property.getState(),
            .perm = property.getPermission(),
            .elements = elementsOf(property)};
}

}  // namespace

const SeenElement* SeenProperty::element(const std::string& elementName) const {
    const auto found =
        std::find_if(elements.begin(), elements.end(), [&](const SeenElement& e) { return e.name == elementName; });
    return found == elements.end() ? nullptr : &*found;
}

double SeenProperty::number(const std::string& elementName) const {
    const SeenElement* e = element(elementName);
    return e ? e->number : std::nan("");
}

bool SeenProperty::on(const std::string& elementName) const {
    const SeenElement* e = element(elementName);
    return e && e->on;
}

IndiClient::IndiClient(std::string device, int port) : device_(std::move(device)) {
    setServer("127.0.0.1", unsigned(port));
}

// The listener thread ends before what it hands over to goes.
IndiClient::~IndiClient() {
    if (isServerConnected()) disconnectServer();
}

bool IndiClient::connectWithin(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!connectServer()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

size_t IndiClient::heardCount() const {
    std::lock_guard lock(mutex_);
    return heard_.size();
}

std::optional<Heard> IndiClient::waitFor(size_t from, const std::function<bool(const Heard&)>& matches, int timeoutMs) {
    std::unique_lock lock(mutex_);
    std::optional<Heard> found;
    heardMore_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (; from < heard_.size(); ++from)
            if (matches(heard_[from])) {
                found = heard_[from];
                return true;
            }
        return false;
    });
    return found;
}

std::vector<std::string> IndiClient::messagesSince(size_t from) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> messages;
    for (; from < heard_.size(); ++from)
        if (heard_[from].kind == Heard::Kind::Message) messages.push_back(heard_[from].message);
    return messages;
}

std::optional<SeenProperty> IndiClient::property(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const SeenProperty& p : defined_)
        if (p.name == name) return p;
    return std::nullopt;
}

template <typename Vector>
Vector IndiClient::request(const std::string& property, size_t size) const {
    Vector vector(size);
    vector.setDeviceName(device_.c_str());
    vector.setName(property);
    return vector;
}

void IndiClient::setNumber(const std::string& property, const std::string& element, double value) {
    auto vector = request<INDI::PropertyNumber>(property, 1);
    vector[0].setName(element);
    vector[0].setValue(value);
    sendNewNumber(vector);
}

void IndiClient::setText(const std::string& property, const std::string& element, const std::string& text) {
    auto vector = request<INDI::PropertyText>(property, 1);
    vector[0].setName(element);
    vector[0].setText(text);
    sendNewText(vector);
}

// A property not (yet) heard of goes out with the one element.
void IndiClient::select(const std::string& property, const std::string& element) {
    std::vector<std::string> names{element};
    if (const auto known = this->property(property)) {
        names.clear();
        for (const SeenElement& e : known->elements) names.push_back(e.name);
    }
    auto vector = request<INDI::PropertySwitch>(property, names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        vector[i].setName(names[i]);
        vector[i].setState(names[i] == element ? ISS_ON : ISS_OFF);
    }
    sendNewSwitch(vector);
}

void IndiClient::newProperty(INDI::Property property) {
    hear({.kind = Heard::Kind::Defined, .property = seen(property)});
}

void IndiClient::updateProperty(INDI::Property property) {
    hear({.kind = Heard::Kind::Updated, .property = seen(property)});
}

void IndiClient::removeProperty(INDI::Property property) {
    hear({.kind = Heard::Kind::Removed, .property = seen(property)});
}

void IndiClient::newMessage(INDI::BaseDevice device, int messageID) {
    hear({.kind = Heard::Kind::Message, .message = device.messageQueue(size_t(messageID))});
}

void IndiClient::hear(Heard heard) {
    {
        std::lock_guard lock(mutex_);
        const auto same = [&](const SeenProperty& p) { return p.name == heard.property.name; };
        if (heard.kind != Heard::Kind::Message) std::erase_if(defined_, same);
        if (heard.kind == Heard::Kind::Defined || heard.kind == Heard::Kind::Updated)
            defined_.push_back(heard.property);
        heard_.push_back(std::move(heard));
    }
    heardMore_.notify_all();
}
