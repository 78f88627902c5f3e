// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The shapes of an exchange with the controller, on the context's serial
// port. A reply that does not arrive in time, or a number that does not
// parse, throws SerialError; each caller catches it in one place.

#include "device/Protocol.h"
#include "platform/SerialPort.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class DriverContext;

// Pause between a query and the read of its reply, milliseconds.
inline constexpr int kReplyPauseMs = 5;
// Failed exchanges of one kind before the link is dropped.
inline constexpr int kAttempts = 5;

// Waits ms milliseconds answering reads (the gate), then lets pending
// events run (timer ticks, clicks, client requests, posted work). Every
// pause of the device link is one.
void PauseMs(DriverContext& ctx, qint32 ms);

// A reply that came in time but is not what was asked for: noise among
// its characters, or a failing adapter's garble.
struct GarbledReply : SerialError {
    using SerialError::SerialError;
};

// A failed exchange that names its command's code ("CO", "RP", ...).
struct CommandFailed : SerialError {
    explicit CommandFailed(const QString& code)
        : SerialError("the controller did not take the " + code.toStdString() + " command"), command(code) {}
    QString command;
};

// Sends a command that has no reply.
void sendCommand(DriverContext& ctx, const QByteArray& command);
// The same; a failure throws CommandFailed.
void sendNamed(DriverContext& ctx, const QByteArray& command);
// Sends a query, waits pauseMs (none when 0) answering only reads, and
// reads exactly replyLength characters, which must have the reply's shape
// (else GarbledReply).
// Whatever waited unread before the query is dropped first: a late reply
// to an earlier command is never taken for this one's.
QByteArray query(DriverContext& ctx, const QByteArray& command, int replyLength, protocol::ReplyShape shape,
                 int pauseMs = 0);
// The same, with the reply parsed as a number.
qint32 queryNumber(DriverContext& ctx, const QByteArray& command, int replyLength, protocol::ReplyShape shape,
                   int pauseMs = 0);
// Reads a reply of replyLength characters, of the given shape, as a number.
qint32 receiveNumber(DriverContext& ctx, int replyLength, protocol::ReplyShape shape);
// The controller's position counter (":RP"), read after pauseMs.
qint32 queryPosition(DriverContext& ctx, int pauseMs);

// Recovery after a failed exchange: "###", 10 ms, clear the buffers, then
// wait until the line has been quiet for 50 ms (2 s at most).
void recover(DriverContext& ctx);
// The same, ignoring any failure on the way (the link may be gone).
void recoverQuietly(DriverContext& ctx);

// The port name shown in failure messages: the stored "COM PortF" text.
QString portName(DriverContext& ctx);
// Closes the port without letting a failure escape.
void closePort(DriverContext& ctx);
