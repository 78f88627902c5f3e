#include "indi/FocuserDevice.h"

#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "core/Text.h"
#include "indi/FocuserProperties.h"
#include "indi/SetupChanges.h"
#include "platform/PortMap.h"
#include "platform/Profile.h"
#include "platform/SerialLine.h"
#include "platform/SerialPort.h"

#include <QFileInfo>

#include <algorithm>

// The Connection tab (the device of the port in use, the system's ports,
// a rescan), the Options tab (debug, the settings file, the focuser's
// type) and the maximum position: settings, changed by the setup dialog's
// rules where it has one.
namespace indi {

namespace {

using namespace property;

// The setup dialog's controls the INDI properties stand for.
const QString kTypeField = QStringLiteral("optType");
const QString kMaxStepField = QStringLiteral("MaxStepTF");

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

QString FocuserDevice::portInUse() const {
    return ctx_.serial.deviceFor(portNumber(ctx_));
}

// The system's ports, and those it does not list (a pseudo-terminal, a
// device not plugged in): the one in use, and any listed before that is
// still there, so that a path typed wrong does not take the right one away.
// True when the list changed.
bool FocuserDevice::listPorts() {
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

void FocuserDevice::setPort(const Incoming& request) {
    const std::optional<QString> path = request.member(kDevicePortElement);
    if (!path) return refuse(port_, "Port: " + kDevicePortElement + " is missing");
    usePort(path->trimmed(), port_);
}

void FocuserDevice::choosePort(const Incoming& request) {
    const QString chosen = request.chosen();
    if (elementNames(systemPorts_).contains(chosen)) usePort(chosen, systemPorts_);
}

// A serial line's path becomes the port map's entry for the port number
// in use, which the next connection opens.
void FocuserDevice::usePort(const QString& devicePath, Vector& asked) {
    if (!isDevicePath(devicePath)) return refuse(asked, "Port: \"" + devicePath + "\" is not a device path");
    if (const QString why = SerialLine::whyNot(devicePath); !why.isEmpty())
        return refuse(asked, "Port: \"" + devicePath + "\" " + why);
    const int number = portNumber(ctx_);
    try {
        PortMap::assign(ctx_.profile, number, devicePath);
    } catch (const ProfileError& e) {
        return refuse(asked, QString::fromUtf8(e.what()));
    }
    if (listPorts() && defined_.contains(systemPorts_.name)) redefine(systemPorts_);
    accept(asked);
    const QString opened = portInUse();
    if (opened != devicePath)
        message(QStringLiteral("COM%1 is %2 from now on, but this run opens %3").arg(number).arg(devicePath, opened),
                MessageKind::Warning);
    else if (focuser_.connected())
        message(QStringLiteral("COM%1 is %2 from the next connection on").arg(number).arg(devicePath),
                MessageKind::Info);
}

// The list goes out again whether or not it changed: the client asked for it.
void FocuserDevice::scanPorts(const Incoming& request) {
    if (request.chosen() != kPortScanElement) return;
    listPorts();
    if (defined_.contains(systemPorts_.name)) redefine(systemPorts_);
    portScan_.elements.front().on = false;
    accept(portScan_);
}

void FocuserDevice::switchDebug(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kDebugOn && on != kDebugOff) return;
    debug_.select(on);
    if (on == kDebugOn)
        ctx_.debugTraceSink = debugLines_.get();
    else if (ctx_.debugTraceSink == debugLines_.get())
        ctx_.debugTraceSink = nullptr;
    accept(debug_);
}

void FocuserDevice::configure(const Incoming& request) {
    const QString on = request.chosen();
    for (Element& e : config_.elements) e.on = false;
    if (on == kConfigSave) saveSettings();
    if (on == kConfigLoad) loadSettings();
    if (on == kConfigDefault) restoreDefaults();
}

// Every change is stored as it is made; this writes the file again, with
// the position the controller counts from, and says when it cannot.
void FocuserDevice::saveSettings() {
    try {
        settings::write(ctx_, setting::Position, ctx_.state.g_lPosition);
        ctx_.profile.saveNow(kDriverId);
    } catch (const ProfileError& e) {
        return refuse(config_, QString::fromUtf8(e.what()));
    }
    accept(config_);
    message(QStringLiteral("Settings saved"), MessageKind::Info);
}

void FocuserDevice::loadSettings() {
    if (!carryOut(config_, [this] { focuser_.reloadSettings(); })) return;
    message(QStringLiteral("Settings loaded"), MessageKind::Info);
    if (announced_) followPresence();
}

// Only what INDI sets: the port map, the stored descriptions and the rest
// of the settings stay. The file as it was is kept first.
void FocuserDevice::restoreDefaults() {
    if (moving()) return refuse(config_, QStringLiteral("Default: the focuser is moving"));
    QString kept;
    try {
        kept = ctx_.profile.keepCopy(kDriverId);
        for (const SettingKey* key : {static_cast<const SettingKey*>(&setting::Absolute),
                                      static_cast<const SettingKey*>(&setting::MaxStep),
                                      static_cast<const SettingKey*>(&setting::Reverse)})
            ctx_.writeSetting(key->name(), QString::fromLatin1(key->firstTimeDefault), key->subkey());
    } catch (const ProfileError& e) {
        return refuse(config_, QString::fromUtf8(e.what()));
    }
    DriverState& s = ctx_.state;
    s.g_bAbsolute = settings::read(ctx_, setting::Absolute);
    s.g_lMaxStep = settings::read(ctx_, setting::MaxStep);
    s.g_bReverse = settings::read(ctx_, setting::Reverse);
    accept(config_);
    message("Defaults restored; the settings as they were are kept as " + kept, MessageKind::Info);
    if (announced_) followPresence();
}

void FocuserDevice::switchMode(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kModeAbsolute && on != kModeRelative) return;
    if (moving()) return refuse(mode_, QStringLiteral("Focuser Type: the focuser is moving"));
    changeSetup(mode_, {{kTypeField, on == kModeAbsolute ? QStringLiteral("0") : QStringLiteral("1")}});
}

// As typed into the setup dialog's box, which rounds and checks it.
void FocuserDevice::setMaxPosition(const Incoming& request) {
    if (!numberOf(max_, request)) return;
    if (!ctx_.state.g_bAbsolute)
        return refuse(max_, QStringLiteral("Max. Position: a relative focuser has no maximum position"));
    if (moving()) return refuse(max_, QStringLiteral("Max. Position: the focuser is moving"));
    changeSetup(max_, {{kMaxStepField, request.member(kMaxElement)->trimmed()}});
}

// Busy while the setup dialog takes the change, which may talk to the controller.
void FocuserDevice::changeSetup(Vector& asked, const QHash<QString, QString>& fields) {
    if (!ctx_.setupAccess) return refuse(asked, asked.label + ": this driver has no setup dialog");
    asked.state = State::Busy;
    publish(asked);
    const SetupOutcome outcome = indi::changeSetup(*ctx_.setupAccess, fields);
    if (!outcome.applied)
        return refuse(asked, outcome.messages.isEmpty() ? asked.label + ": not taken" : outcome.messages.join("; "));
    accept(asked);
    for (const QString& text : outcome.messages) message(text, MessageKind::Warning);
    if (announced_) followPresence();
}

}  // namespace indi
