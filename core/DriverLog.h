// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/TraceLines.h"
#include "platform/Runtime.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// The driver's log, a person's record of a run to send in: every message
// it shows, what it said on standard error, and, while verbose, every
// traffic line and every exchange on the serial port; each line stamped
// to the millisecond. It knows no file: its lines go where it is told.
class DriverLog {
public:
    struct Outputs {
        // Where every line goes (the log file).
        std::function<void(const QString& line)> file;
        // Standard error when it is the journal (a systemd unit), for the
        // lines it does not get otherwise; empty when it is not.
        std::function<void(const QString& line)> journal;
        // Milliseconds since the epoch.
        std::function<qint64()> clockMs;
        // The runtime prints each message box on standard error itself
        // now (headless); none: it does not.
        std::function<bool()> messagesOnStderr;
    };

    DriverLog(Runtime& runtime, Outputs outputs);
    ~DriverLog();
    DriverLog(const DriverLog&) = delete;
    DriverLog& operator=(const DriverLog&) = delete;

    // Traffic and serial lines are written too (--verbose, or Verbose in [Log]).
    void setVerbose(bool verbose) { verbose_ = verbose; }
    bool verbose() const { return verbose_; }
    // How deep in nested handlers the driver runs now, so that a call's
    // traffic line is kept whole around the calls that run inside it.
    void setDepth(std::function<int()> depth) { depth_ = std::move(depth); }

    // The trace pieces of core/Trace: whole lines to the logging category
    // "varno.traffic" and, while verbose, to the log.
    TraceSink& traffic() { return traffic_; }
    // An exchange on the serial port or a change of it, written while verbose.
    void serial(const QString& text);
    // A line for the log alone: one the driver wrote on standard error, or
    // a fact of the run.
    void note(const QString& text);

private:
    void message(const QString& text, MessageKind kind);
    void trafficLine(const QString& line);
    void write(const QString& text, bool toJournal);

    Runtime& runtime_;
    Outputs outputs_;
    bool verbose_ = false;
    std::function<int()> depth_;
    TraceLines traffic_;
    Subscription messageListener_;
};
