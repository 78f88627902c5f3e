// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/FocuserDevice.h"

#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/SettingsStore.h"
#include "indi/FocuserProperties.h"
#include "indi/SetupChanges.h"
#include "platform/Profile.h"

// Settings a client changes by the setup dialog's rules, where the driver
// has one: the maximum position in Main Control, the type in the Options tab.
namespace indi {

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
    presenceChanged();
}

}  // namespace indi
