// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

// A store operation that could not be carried out (file not writable, ...).
class ProfileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings store as the driver sees it: text values under a driver ID,
// at the driver's own level (empty subkey) or in a named subkey.
// A key never written reads as empty text.
class Profile {
public:
    virtual ~Profile() = default;
    virtual void setDeviceType(const QString& deviceType) = 0;
    virtual void registerDriver(const QString& driverId, const QString& description) = 0;
    virtual QString readValue(const QString& driverId, const QString& key, const QString& subkey = {}) = 0;
    virtual void writeValue(const QString& driverId, const QString& key, const QString& value,
                            const QString& subkey = {}) = 0;
    // Writes the store of driverId out whole, now; throws ProfileError when it cannot.
    virtual void saveNow(const QString& driverId) = 0;
    // The next read of driverId's store takes it as it now stands, edits included.
    virtual void reread(const QString& driverId) = 0;
    // Keeps a copy of driverId's store as it stands and says where; throws ProfileError.
    virtual QString keepCopy(const QString& driverId) = 0;
    // Whether driverId's store holds any value at all (a new one holds none).
    virtual bool holdsValues(const QString& driverId) = 0;
    // Keeps a copy of driverId's store under a name of its own, the store's
    // name with suffix added (and a number when that is taken, so no
    // earlier copy is lost); says where. Throws ProfileError.
    virtual QString keepCopyAs(const QString& driverId, const QString& suffix) = 0;
};
