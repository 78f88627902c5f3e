// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/IniDocument.h"
#include "platform/Profile.h"

#include <functional>
#include <map>

// The settings store as plain text files a person can read and edit: one
// file per driver ID in the user's configuration folder, or one file given
// by name. Every change is written at once and atomically (the whole file
// or nothing), so a crash never leaves a half-written file. A file is read
// on first use; edits made to it while the driver runs are overwritten.
// A file that cannot be written (read-only folder, another owner, a full
// disk) is reported once, and the driver goes on with its settings in
// memory; every later change tries the whole file again.
class IniProfile : public Profile {
public:
    // $XDG_CONFIG_HOME/varno-dravo/<driverId>.ini, XDG_CONFIG_HOME defaulting to ~/.config.
    IniProfile() = default;
    // Every driver ID in this one file (the --settings option, tests).
    explicit IniProfile(QString filePath);

    static QString defaultFilePath(const QString& driverId);
    QString filePath(const QString& driverId) const;

    void setDeviceType(const QString& deviceType) override;
    void registerDriver(const QString& driverId, const QString& description) override;
    // Throws ProfileError when the file exists but cannot be read.
    QString readValue(const QString& driverId, const QString& key, const QString& subkey = {}) override;
    // Throws ProfileError for a key or subkey that would not read back.
    void writeValue(const QString& driverId, const QString& key, const QString& value,
                    const QString& subkey = {}) override;
    void saveNow(const QString& driverId) override;
    void reread(const QString& driverId) override;
    // Beside the file (see KeptCopies).
    QString keepCopy(const QString& driverId) override;
    bool holdsValues(const QString& driverId) override;
    // The file as it stands on disk; the store as held when there is none.
    QString keepCopyAs(const QString& driverId, const QString& suffix) override;

    // Told why a file cannot be written, once until a write succeeds again.
    // Without it the reason goes to standard error.
    std::function<void(const QString& reason)> onWriteFailure;

private:
    struct File {
        IniDocument document;
        QString driverId;
        QString description;
        bool failureReported = false;
    };
    File& file(const QString& driverId);
    static IniDocument load(const QString& path);
    void save(const QString& path, const File& file) const;
    void saveOrReport(const QString& path, File& file);

    QString fixedPath_;
    QString deviceType_;
    std::map<QString, File> files_;  // by path, read on first use
};
