// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/FocuserDevice.h"

#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "indi/FocuserProperties.h"
#include "indi/SetupChanges.h"
#include "platform/Profile.h"

// Settings a client changes by the setup dialog's rules, where the driver
// has one: the maximum position here, the type in the Options tab.
namespace indi {

namespace {

using namespace property;

// The setup dialog's control the maximum position stands for.
const QString kMaxStepField = QStringLiteral("MaxStepTF");

}  // namespace

// As typed into the setup dialog's box, which rounds and checks it.
void FocuserDevice::setMaxPosition(const Incoming& request) {
    if (!numberOf(max_, request)) return;
    if (!ctx_.state.g_bAbsolute)
        return refuse(max_, QStringLiteral("Max. Position: a relative focuser has no maximum position"));
    if (moving()) return refuse(max_, QStringLiteral("Max. Position: the focuser is moving"));
    changeSetup(max_, {{kMaxStepField, request.member(kMaxElement)->trimmed()}});
}

void FocuserDevice::settingsChanged() {
    if (announced_) followPresence();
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
    settingsChanged();
}

}  // namespace indi
