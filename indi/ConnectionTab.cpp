// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/ConnectionTab.h"

#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "core/Text.h"
#include "indi/FocuserProperties.h"
#include "platform/PortMap.h"
#include "platform/Profile.h"
#include "platform/SerialLine.h"
#include "platform/SerialPort.h"

#include <QFileInfo>

#include <algorithm>

namespace indi {

namespace {

using namespace property;

int portNumber(DriverContext& ctx) {
    const auto stored = text::toWhole(settings::read(ctx, setting::ComPort));
    return stored.value_or(QString::fromLatin1(setting::ComPort.firstTimeDefault).toInt());
}

bool isDevicePath(const QString& path) {
    return path.startsWith(u'/') &&
           std::none_of(path.begin(), path.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QStringList elementNames(const Vector& vector) {
    QStringList names;
    for (const Element& e : vector.elements) names << e.name;
    return names;
}

}  // namespace

ConnectionTab::ConnectionTab(DriverContext& ctx, PartHost& host)
    : DevicePart({&port_, &systemPorts_, &portScan_, &baudRate_}), ctx_(ctx), host_(host), port_(devicePort()),
      systemPorts_(systemPorts({})), portScan_(portScan()), baudRate_(baudRate()) {
    listPorts();
}

std::vector<DevicePart::Changeable> ConnectionTab::changeable() {
    return {changedBy(port_, this, &ConnectionTab::setPort), changedBy(systemPorts_, this, &ConnectionTab::choosePort),
            changedBy(portScan_, this, &ConnectionTab::scanPorts)};
}

void ConnectionTab::readSettings() {
    const QString inUse = portInUse();
    port_.elements.front().text = inUse;
    systemPorts_.select(inUse);
}

QString ConnectionTab::portInUse() const {
    return ctx_.serial.deviceFor(portNumber(ctx_));
}

// The system's ports, and those it does not list (a pseudo-terminal, a
// device not plugged in): the one in use, and any listed before that is
// still there, so that a path typed wrong does not take the right one away.
// True when the list changed.
bool ConnectionTab::listPorts() {
    QStringList paths = ctx_.serial.devicesPresent();
    for (const Element& listed : systemPorts_.elements)
        if (!paths.contains(listed.name) && QFileInfo::exists(listed.name)) paths << listed.name;
    const QString inUse = portInUse();
    if (!inUse.isEmpty() && !paths.contains(inUse)) paths.prepend(inUse);
    Vector listed = systemPorts(paths);
    listed.state = systemPorts_.state;
    const bool changed = elementNames(listed) != elementNames(systemPorts_);
    systemPorts_ = std::move(listed);
    systemPorts_.select(inUse);
    return changed;
}

void ConnectionTab::setPort(const Incoming& request) {
    const std::optional<QString> path = request.member(kDevicePortElement);
    if (!path) return host_.refuse(port_, "Port: " + kDevicePortElement + " is missing");
    usePort(path->trimmed(), port_);
}

void ConnectionTab::choosePort(const Incoming& request) {
    const QString chosen = request.chosen();
    if (elementNames(systemPorts_).contains(chosen)) usePort(chosen, systemPorts_);
}

// A serial line's path becomes the port map's entry for the port number
// in use, which the next connection opens.
void ConnectionTab::usePort(const QString& devicePath, Vector& asked) {
    if (!isDevicePath(devicePath)) return host_.refuse(asked, "Port: \"" + devicePath + "\" is not a device path");
    if (const QString why = SerialLine::whyNot(devicePath); !why.isEmpty())
        return host_.refuse(asked, "Port: \"" + devicePath + "\" " + why);
    const int number = portNumber(ctx_);
    try {
        PortMap::assign(ctx_.profile, number, devicePath);
    } catch (const ProfileError& e) {
        return host_.refuse(asked, QString::fromUtf8(e.what()));
    }
    if (listPorts() && host_.defined(systemPorts_)) host_.redefine(systemPorts_);
    host_.accept(asked);
    const QString opened = portInUse();
    if (opened != devicePath)
        host_.message(
            QStringLiteral("COM%1 is %2 from now on, but this run opens %3").arg(number).arg(devicePath, opened),
            MessageKind::Warning);
    else if (host_.connected())
        host_.message(QStringLiteral("COM%1 is %2 from the next connection on").arg(number).arg(devicePath),
                      MessageKind::Info);
}

// The list goes out again whether or not it changed: the client asked for it.
void ConnectionTab::scanPorts(const Incoming& request) {
    if (request.chosen() != kPortScanElement) return;
    listPorts();
    if (host_.defined(systemPorts_)) host_.redefine(systemPorts_);
    portScan_.elements.front().on = false;
    host_.accept(portScan_);
}

}  // namespace indi
