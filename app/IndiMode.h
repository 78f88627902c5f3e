// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandLine.h"
#include "platform/Runtime.h"
#include "platform/Subscription.h"

#include <QString>
#include <QStringList>

#include <memory>

class DriverContext;
class QtRuntime;
namespace indi {
class FocuserDevice;
class StdioChannel;
}

// The name indiserver starts the driver by: the same program, in INDI mode.
inline const QString kIndiProgramName = QStringLiteral("indi_varno_dravo");
// Where INDI mode takes its options from, since indiserver passes none.
inline const QString kIndiOptionsVariable = QStringLiteral("VARNO_DRAVO_OPTIONS");

// The command line of the program as it was started. Started as
// indi_varno_dravo, it is in INDI mode: the options in VARNO_DRAVO_OPTIONS
// (split as a shell splits them) come before those on its command line,
// it counts as started by a client, and it is headless unless --windows
// is among its options.
CommandLine parseProgramCommandLine(const QString& programPath, const QStringList& arguments);

// A message for INDI clients on standard output, when INDI mode cannot start.
void tellIndiClients(const QString& text);

// INDI mode: standard input and output carry INDI, and indiserver is one
// client of the driver. Message boxes go to the INDI clients as messages,
// and never open, from the moment it exists (nobody may be at the desk,
// even with the windows shown); requests are served once start() has run,
// after the hand box exists. When indiserver closes standard input, its
// client leaves, and the driver shuts down as when its last client leaves
// (state saved, port closed), whoever else is still linked: indiserver
// started it, and would start another in its place.
class IndiMode {
public:
    IndiMode(DriverContext& ctx, QtRuntime& runtime);
    ~IndiMode();
    IndiMode(const IndiMode&) = delete;
    IndiMode& operator=(const IndiMode&) = delete;

    void start();

private:
    void message(const QString& text, MessageKind kind);
    void releaseClient();

    DriverContext& ctx_;
    QtRuntime& runtime_;
    std::unique_ptr<indi::StdioChannel> channel_;
    std::unique_ptr<indi::FocuserDevice> device_;
    Subscription clientInput_;
    Subscription messageListener_;
};
