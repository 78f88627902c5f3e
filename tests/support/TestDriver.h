// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/DriverWindows.h"
#include "core/DriverContext.h"
#include "core/DriverLog.h"
#include "device/ClientMoves.h"
#include "device/Gate.h"
#include "device/LoggedSerialPort.h"
#include "platform/Desktop.h"
#include "platform/ForwardingSerialPort.h"
#include "platform/MemoryProfile.h"
#include "platform/VirtualRuntime.h"
#include "sim/Controller.h"
#include "sim/InProcessPort.h"

#include <QHash>
#include <QStringList>

#include "support/QtPrinters.h"

#include <functional>
#include <memory>

// Desktop services that only record what was asked of them.
class RecordingDesktop : public Desktop {
public:
    bool openUrl(const QString& url) override;
    void setTopMost(ui::Form& form, bool onTop) override;
    QStringList openedUrls;
    bool browserAvailable = true;
};

// A serial port in front of another that fails on demand: the receive of
// the reply to a chosen command, or every transmit.
class FaultyPort : public ForwardingSerialPort {
public:
    using ForwardingSerialPort::ForwardingSerialPort;
    void setConnected(bool connected) override {
        if (!connected) vanished = false;
        inner().setConnected(connected);
    }
    void transmit(const QByteArray& bytes) override;
    QByteArray receiveCounted(int count) override;

    // The reply to this command is lost.
    QByteArray noReplyTo;
    // The replies to these commands are replaced.
    QHash<QByteArray, QByteArray> replies;
    // The device has gone away (adapter unplugged): the port still reads as
    // open, every exchange fails, until the driver closes it.
    bool vanished = false;
    bool failTransmit = false;

private:
    QByteArray lastCommand_;
};

// One driver on virtual time, wired to an in-process simulated controller.
class TestDriver {
public:
    explicit TestDriver(sim::Options options = {});
    ~TestDriver();

    // Runs the start-up of a process started by the user (or a client).
    void start(bool standalone = true);
    // A person ticks Connect.
    void connect();
    // Starts on a current store at position 0 and connects; then stops the
    // poll timer (a test runs ticks or the move engine itself) and opens the
    // traffic window. Messages and transcript start empty.
    void startConnected();
    // The move commands of a transcript.
    static QStringList moveCommands(const QStringList& transcript);
    // Lets virtual time pass with the poll loop running.
    void run(qint64 ms) { runtime.run(ms); }
    // Commands the controller received since the last call.
    QStringList takeTranscript();
    // Runs work as client input at the first wait for the controller that
    // finds when() true.
    void atWait(std::function<bool()> when, std::function<void()> work);

    VirtualRuntime runtime;
    MemoryProfile profile;
    sim::Controller controller;
    sim::InProcessPort simPort;
    FaultyPort port;
    RecordingDesktop desktop;
    // The log's lines go to logOutput, if set; its clock is virtual time
    // from midnight, 1 January 2030, local time.
    std::function<void(const QString& line)> logOutput;
    static qint64 logClockOrigin();
    DriverLog log;
    LoggedSerialPort loggedPort;
    Gate gate;
    std::unique_ptr<DriverContext> ctxPtr;
    DriverContext& ctx;
    DriverState& s;
    ClientMoves moves;
    DriverWindows windows;
};
