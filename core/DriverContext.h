// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DriverState.h"
#include "platform/Runtime.h"
#include "platform/Subscription.h"

#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

class ClientMoves;
class DeviceView;
class DriverLog;
class SetupAccess;
class Desktop;
class Gate;
class Profile;
class Runtime;
class SerialPort;
class TraceSink;
namespace ui {
class Form;
}

// The one owner of the state record and the platform objects, and the way
// to what shows them. main() (or a test) makes exactly one; the windows
// belong to the program that composes them.
class DriverContext {
public:
    DriverContext(Runtime& runtime, Profile& profile, SerialPort& serial, Desktop& desktop, Gate& gate);
    DriverContext(const DriverContext&) = delete;
    DriverContext& operator=(const DriverContext&) = delete;

    DriverState state;
    Runtime& runtime;
    Profile& profile;
    SerialPort& serial;
    Desktop& desktop;
    // What runs while the controller is busy (device/Gate.h).
    Gate& gate;

    // What shows the device's state; set once the hand box exists.
    DeviceView* deviceView = nullptr;
    DeviceView& view() { return deviceView ? *deviceView : noView(); }
    // The open traffic window; empty while it is closed.
    TraceSink* traceSink = nullptr;
    // A client that asked for the traces as they come (INDI's DEBUG).
    TraceSink* debugTraceSink = nullptr;
    // The log of this run; none in tests that do without.
    DriverLog* log = nullptr;
    // The setup dialog for clients; set with the windows.
    SetupAccess* setupAccess = nullptr;
    // Where a client without a desktop can set the driver up (the web page).
    QString setupPageAddress;

    // The moves clients ask for, from request to outcome (device/ClientMoves,
    // which attaches itself here when it is made).
    ClientMoves& moves() const { return moves_ ? *moves_ : noMoves(); }
    // The connection attempt (device/Connection).
    struct Connection {
        bool running = false;
        // Why the last attempt failed, as the port told it: the device
        // and the system's reason. Empty when it did not fail there.
        QString failure;
        // The remedy that ends failure when the port's device is missing
        // (map it in the settings file); empty otherwise.
        QString mapHint;
        // The link was lost to failures since the last look (device/Relink).
        bool lost = false;
        // Told as each attempt starts, whoever made it.
        Subscribers<> starts;
        // Work waiting for the attempt to end, run from the event loop after it.
        std::vector<std::function<void()>> waiting;
    } connection;
    // The poll cycle (device/PollCycle).
    struct PollCycle {
        // A tick runs: no second one may talk to the controller meanwhile.
        bool tickRunning = false;
        // A hand-box or compensation move waits for the controller to send its command.
        bool deviceMoveRunning = false;
    } pollCycle;
    // Commands sent to the controller so far.
    quint64 exchanges = 0;
    // Clients that have linked and not unlinked; the driver's link stays
    // up while there is one.
    int linkedClients = 0;
    // Told of each window the driver creates, so views can show it (the
    // desktop's and the browser's).
    Subscription addFormListener(std::function<void(ui::Form&)> listener);
    void formCreated(ui::Form& form);

    // The start-up's trail is not shown (--quiet-start, or QuietStart in [Start]).
    bool quietStart = false;

    // The text of the last message box, for errors that repeat it to a client.
    QString lastMessage;

    // The hand box has begun to unload: the driver is shutting down and the
    // port closes under whatever was waiting for it.
    bool shuttingDown() const { return shuttingDown_; }
    void beginShutdown() { shuttingDown_ = true; }

    // Settings of this driver as stored text: root level, or the given
    // subkey. The settings of the key table go through settings::read/write.
    QString readSetting(const QString& key, const QString& subkey = {});
    void writeSetting(const QString& key, const QString& value, const QString& subkey = {});
    // A modal message box with an OK button; a trail line is left out when
    // the start is quiet.
    void message(const QString& text, MessageKind kind = MessageKind::Info);

private:
    friend class ClientMoves;
    [[noreturn]] static ClientMoves& noMoves();
    [[noreturn]] static DeviceView& noView();
    ClientMoves* moves_ = nullptr;
    bool shuttingDown_ = false;
    Subscribers<ui::Form&> formListeners_;
};
