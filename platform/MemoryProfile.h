// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Profile.h"

#include <QMap>
#include <QStringList>

#include <vector>

// A settings store held in memory, for tests. It also records every write,
// so a test can check what was written and in which order.
class MemoryProfile : public Profile {
public:
    void setDeviceType(const QString& deviceType) override;
    void registerDriver(const QString& driverId, const QString& description) override;
    QString readValue(const QString& driverId, const QString& key, const QString& subkey = {}) override;
    void saveNow(const QString& driverId) override;
    void reread(const QString& driverId) override;
    QString keepCopy(const QString& driverId) override;
    bool holdsValues(const QString&) override { return !values_.isEmpty(); }
    QString keepCopyAs(const QString& driverId, const QString& suffix) override;
    void writeValue(const QString& driverId, const QString& key, const QString& value,
                    const QString& subkey = {}) override;

    // Sets a value without recording it as a write of the driver.
    void preset(const QString& key, const QString& value, const QString& subkey = {});
    // "key=value" (root) or "Subkey/key=value" for every write, in order.
    const QStringList& writes() const { return writes_; }
    void clearWrites() { writes_.clear(); }
    const QString& deviceType() const { return deviceType_; }
    const QString& registeredDescription() const { return description_; }
    // The values as each keepCopy found them, in order.
    const std::vector<QMap<QString, QString>>& copies() const { return copies_; }
    // Every write fails, as on a full disk or a read-only folder.
    bool failWrites = false;

private:
    static QString path(const QString& key, const QString& subkey);
    void failIfAsked() const;
    QMap<QString, QString> values_;
    QStringList writes_;
    std::vector<QMap<QString, QString>> copies_;
    QString deviceType_;
    QString description_;
};
