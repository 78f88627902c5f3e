#pragma once

#include <QString>
#include <QtGlobal>

class DriverContext;

// Brings the settings store up to the current version: a store written by
// the two earlier versions is carried forward with its values; any other
// version, or none, gets every first-time default.
void CheckSettingsVersion(DriverContext& ctx);
// Loads the settings into the driver state.
void LoadSettings(DriverContext& ctx);

// Typed reads of one key of the table. A stored text that does not convert
// (hand-edited, or missing from an older store) gives the key's first-time
// default, so a damaged store never stops the driver.
bool readBoolSetting(DriverContext& ctx, const char* key);
qint32 readWholeSetting(DriverContext& ctx, const char* key);
double readRealSetting(DriverContext& ctx, const char* key);
