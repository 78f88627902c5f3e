#pragma once

#include "core/DriverError.h"
#include "core/DriverState.h"

#include <QString>

#include <memory>
#include <optional>

class Desktop;
class Profile;
class Runtime;
class SerialPort;
class frmHandBoxT;
class frmSetup;
class frmShowT;

// The one owner of everything the driver shares: the state record, the
// platform objects and the windows. main() (or a test) makes exactly one.
class DriverContext {
public:
    DriverContext(Runtime& runtime, Profile& profile, SerialPort& serial, Desktop& desktop);
    ~DriverContext();
    DriverContext(const DriverContext&) = delete;
    DriverContext& operator=(const DriverContext&) = delete;

    DriverState state;
    Runtime& runtime;
    Profile& profile;
    SerialPort& serial;
    Desktop& desktop;

    // The hand box window; created by start-up and held for the process's life.
    std::unique_ptr<frmHandBoxT> handBox;
    // The traffic window while it is open; empty while it is closed.
    std::unique_ptr<frmShowT> traffic;
    // The setup dialog object, created at its first use; its window may be
    // unloaded and loaded again, the object stays.
    frmSetup& setupDialog();

    // A client move the poll loop refused; kept until a client can be told.
    std::optional<DriverError> refusedClientMove;

    // Settings of this driver: root level, or the given subkey.
    QString readSetting(const QString& key, const QString& subkey = {});
    void writeSetting(const QString& key, const QString& value, const QString& subkey = {});
    // A modal message box with an OK button.
    void message(const QString& text);

private:
    std::unique_ptr<frmSetup> setup_;
};
