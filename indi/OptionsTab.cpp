// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/OptionsTab.h"

#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "core/TraceLines.h"
#include "driver/Focuser.h"
#include "indi/FocuserProperties.h"
#include "platform/Profile.h"

#include <algorithm>

namespace indi {

namespace {

using namespace property;

// The setup dialog's control the type stands for.
const QString kTypeField = QStringLiteral("optType");

}  // namespace

// The trace sink is built here but receives nothing until switchDebug puts it in
// ctx_.debugTraceSink; each line it is then given goes out through host_ as a Trail message.
OptionsTab::OptionsTab(DriverContext& ctx, Focuser& focuser, PartHost& host)
    : DevicePart({&debug_, &config_, &mode_}), ctx_(ctx), focuser_(focuser), host_(host),
      debugLines_(
          std::make_unique<TraceLines>([this](const QString& line) { host_.message(line, MessageKind::Trail); })),
      debug_(debug()), config_(configProcess()), mode_(focusMode()) {}

OptionsTab::~OptionsTab() {
    // The context would otherwise keep pointing at a sink that dies with this object. A different
    // sink installed there is left alone.
    if (ctx_.debugTraceSink == debugLines_.get()) ctx_.debugTraceSink = nullptr;
}

std::vector<DevicePart::Changeable> OptionsTab::changeable() {
    return {changedBy(debug_, this, &OptionsTab::switchDebug), changedBy(config_, this, &OptionsTab::configure),
            changedBy(mode_, this, &OptionsTab::switchMode)};
}

void OptionsTab::refresh() {
    // Only the type is taken from the driver's state; debug_ keeps what switchDebug last selected.
    mode_.select(ctx_.state.g_bAbsolute ? kModeAbsolute : kModeRelative);
}

bool OptionsTab::debugging() const {
    return std::any_of(debug_.elements.begin(), debug_.elements.end(),
                       [](const Element& e) { return e.name == kDebugOn && e.on; });
}

void OptionsTab::switchDebug(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kDebugOn && on != kDebugOff) return;
    debug_.select(on);
    // Switching on twice just sets the same pointer again, and switching off detaches the sink
    // only if it is this tab's own.
    if (on == kDebugOn)
        ctx_.debugTraceSink = debugLines_.get();
    else if (ctx_.debugTraceSink == debugLines_.get())
        ctx_.debugTraceSink = nullptr;
    host_.accept(debug_);
}

void OptionsTab::configure(const Incoming& request) {
    const QString on = request.chosen();
    // These switches act as buttons: all are cleared before the action runs, so its answer shows
    // them off whether it succeeds or is refused.
    for (Element& e : config_.elements) e.on = false;
    if (on == kConfigSave) saveSettings();
    if (on == kConfigLoad) loadSettings();
    if (on == kConfigDefault) restoreDefaults();
}

// Every change is stored as it is made; this writes the file again, with
// the position the controller counts from, and says when it cannot.
void OptionsTab::saveSettings() {
    try {
        // The position is written first so that saveNow includes it; a ProfileError from either
        // step becomes the refusal.
        settings::write(ctx_, setting::Position, ctx_.state.g_lPosition);
        ctx_.profile.saveNow(kDriverId);
    } catch (const ProfileError& e) {
        return host_.refuse(config_, QString::fromUtf8(e.what()));
    }
    host_.accept(config_);
    host_.message(QStringLiteral("Settings saved"), MessageKind::Info);
}

void OptionsTab::loadSettings() {
    // When carryOut returns false, neither the success message nor the presence update follows.
    if (!host_.carryOut(config_, [this] { focuser_.reloadSettings(); })) return;
    host_.message(QStringLiteral("Settings loaded"), MessageKind::Info);
    host_.presenceChanged();
}

// Only what INDI sets: the port map, the stored descriptions and the rest
// of the settings stay. The file as it was is kept first.
void OptionsTab::restoreDefaults() {
    if (host_.moving()) return host_.refuse(config_, QStringLiteral("Default: the focuser is moving"));
    QString kept;
    try {
        // The copy comes before the first write, so if it fails the exception leaves with no
        // setting overwritten.
        kept = ctx_.profile.keepCopy(kDriverId);
        for (const SettingKey* key :
             {static_cast<const SettingKey*>(&setting::Absolute), static_cast<const SettingKey*>(&setting::MaxStep),
              static_cast<const SettingKey*>(&setting::Reverse)})
            ctx_.writeSetting(key->name(), QString::fromLatin1(key->firstTimeDefault), key->subkey());
    } catch (const ProfileError& e) {
        return host_.refuse(config_, QString::fromUtf8(e.what()));
    }
    DriverState& s = ctx_.state;
    // Reached only once all three writes went through; reading the values back keeps the running
    // state in step with the stored settings.
    s.g_bAbsolute = settings::read(ctx_, setting::Absolute);
    s.g_lMaxStep = settings::read(ctx_, setting::MaxStep);
    s.g_bReverse = settings::read(ctx_, setting::Reverse);
    host_.accept(config_);
    host_.message("Defaults restored; the settings as they were are kept as " + kept, MessageKind::Info);
    // The restored type decides whether FocusingCore presents its absolute position and sync.
    host_.presenceChanged();
}

void OptionsTab::switchMode(const Incoming& request) {
    const QString on = request.chosen();
    if (on != kModeAbsolute && on != kModeRelative) return;
    if (host_.moving()) return host_.refuse(mode_, QStringLiteral("Focuser Type: the focuser is moving"));
    // Absolute is passed as "0" and relative as "1". mode_ is not selected here: refresh() sets it
    // from g_bAbsolute, so it follows the type in force rather than the one asked for.
    host_.changeSetup(mode_, {{kTypeField, on == kModeAbsolute ? QStringLiteral("0") : QStringLiteral("1")}});
}

}  // namespace indi
