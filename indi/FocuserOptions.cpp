#include "indi/FocuserDevice.h"

#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "indi/FocuserProperties.h"
#include "indi/SetupChanges.h"
#include "platform/Profile.h"

// The Options tab (debug, the settings file, the focuser's type) and the
// maximum position: settings, changed by the setup dialog's
// rules where it has one.
namespace indi {

namespace {

using namespace property;

// The setup dialog's controls the INDI properties stand for.
const QString kTypeField = QStringLiteral("optType");
const QString kMaxStepField = QStringLiteral("MaxStepTF");

}  // namespace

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
