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
    virtual QString readValue(const QString& driverId, const QString& key,
                              const QString& subkey = {}) = 0;
    virtual void writeValue(const QString& driverId, const QString& key, const QString& value,
                            const QString& subkey = {}) = 0;
};
