#pragma once

#include "core/DriverError.h"
#include "core/DriverState.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Desktop;
class Profile;
class Runtime;
class SerialPort;
class frmHandBoxT;
class frmSetup;
class frmShowT;
namespace ui {
class Form;
}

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

    // The client move being carried out or waiting, and its client (any
    // token that tells clients apart).
    const void* moveOwner = nullptr;
    bool clientMoveRunning = false;
    // A connection attempt is under way.
    bool connecting = false;
    // A client asked to halt the running client move.
    bool haltRequested = false;
    // A client move the poll loop refused, kept for the client that asked.
    struct RefusedMove {
        const void* owner;
        DriverError error;
    };
    std::optional<RefusedMove> refusedClientMove;
    // Told of each window the driver creates, so a view can show it.
    std::function<void(ui::Form&)> onFormCreated;
    void formCreated(ui::Form& form) {
        if (onFormCreated) onFormCreated(form);
    }

    // The text of the last message box, for errors that repeat it to a client.
    QString lastMessage;

    // The hand box has unloaded: the driver is shutting down and the port
    // closed under whatever was waiting for it.
    bool shuttingDown() const;

    // Settings of this driver: root level, or the given subkey.
    QString readSetting(const QString& key, const QString& subkey = {});
    void writeSetting(const QString& key, const QString& value, const QString& subkey = {});
    // A modal message box with an OK button.
    void message(const QString& text);

private:
    std::unique_ptr<frmSetup> setup_;
};
