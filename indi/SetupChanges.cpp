// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/SetupChanges.h"

#include "core/SetupAccess.h"

namespace indi {

namespace {

const QString kTypeField = QStringLiteral("optType");

QStringList messagesOf(const SetupSheet& sheet) {
    QStringList messages;
    if (!sheet.notice.isEmpty()) messages << sheet.notice;
    for (const SetupField& field : sheet.fields) messages += field.messages;
    return messages;
}

}  // namespace

SetupOutcome changeSetup(SetupAccess& setup, const QHash<QString, QString>& changes) {
    const SetupSheet filled = setup.webSetup();
    if (!filled.notice.isEmpty()) return {false, messagesOf(filled)};
    QHash<QString, QString> posted;
    for (const SetupField& field : filled.fields)
        if (field.kind != SetupField::Kind::Choice || field.name == kTypeField) posted.insert(field.name, field.value);
    posted.insert(changes);
    const SetupSheet submitted = setup.submitWebSetup(posted, false);
    return {submitted.applied, messagesOf(submitted)};
}

}  // namespace indi
