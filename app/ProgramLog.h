// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DriverLog.h"
#include "platform/LogFile.h"

#include <QString>

class DriverContext;
class QtRuntime;

// The log of this run (core/DriverLog) on its file under
// LogFile::folder(), one file per settings file as one driver runs per
// settings file. What Qt's messages and the program itself write on
// standard error goes in it too; when standard error is the journal (a
// systemd unit), the lines it does not have already go there as well.
class ProgramLog {
public:
    // settingsFile: as the command line gave it; empty for the user's own.
    ProgramLog(QtRuntime& runtime, const QString& settingsFile);
    ~ProgramLog();
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;

    DriverLog& log() { return log_; }
    // The driver writes to this log from now on; verbose as the command
    // line or the settings ask. The log outlives the context.
    void attach(DriverContext& ctx, bool verbose);

    // The file's name for a settings file, empty for the user's own.
    static QString fileName(const QString& settingsFile);

private:
    LogFile file_;
    DriverLog log_;
};

// Writes a line on standard error, and to the log of this run while there is one.
void sayOnStderr(const QString& text);
