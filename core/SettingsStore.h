// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SettingsKeys.h"

#include <QString>
#include <QtGlobal>

class DriverContext;

// Brings the settings store up to the current version: a store written by
// the two earlier versions is carried forward with its values; any other
// version, or none, gets every first-time default.
void CheckSettingsVersion(DriverContext& ctx);
// The version steps of that check alone: carries a store of an earlier
// version forward and tells whether the store is now current.
bool BringSettingsVersionUp(DriverContext& ctx);
// Before every setting is reset, a store that holds values of its own (a
// file written by hand without RegVer, or of another version) is kept as
// a copy, named with ".before-<version>", and one warning names the copy
// and the values it held. A new store has none: nothing is kept.
void KeepSettingsBeforeReset(DriverContext& ctx);
// Loads the settings into the driver state.
void LoadSettings(DriverContext& ctx);
// The same, but the sensor and host compensation keep what this run found.
void ReloadSettings(DriverContext& ctx);

namespace settings {

// Typed reads of one key of the table. A stored text that does not convert
// (hand-edited, or missing from an older store) gives the key's first-time
// default, so a damaged store never stops the driver.
bool read(DriverContext& ctx, const TypedKey<bool>& key);
qint32 read(DriverContext& ctx, const TypedKey<qint32>& key);
double read(DriverContext& ctx, const TypedKey<double>& key);
// The stored text as it stands.
QString read(DriverContext& ctx, const TypedKey<QString>& key);

// Writes one key at once, in the text form its format gives.
void write(DriverContext& ctx, const TypedKey<bool>& key, bool value);
void write(DriverContext& ctx, const TypedKey<qint32>& key, qint64 value);
void write(DriverContext& ctx, const TypedKey<double>& key, double value);
// A text that breaks the rule below is refused with its reason (a
// DriverError, out of range) and nothing is stored; the text already
// stored is always taken back.
void write(DriverContext& ctx, const TypedKey<QString>& key, const QString& value);

// The longest text a text setting takes, in characters.
inline constexpr qsizetype kMaxText = 256;
// What every text that reaches the settings (a description typed on the
// desktop, on the page, sent by an INDI client) must be: no control
// character, at most kMaxText characters. Why a text is not; empty when it is.
QString textRefusal(const QString& text);

}  // namespace settings
