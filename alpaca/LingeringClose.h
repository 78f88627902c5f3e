// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QTcpSocket;

namespace alpaca {

// How long a refused connection stays open for what its client still
// sends, ms, and how much of it is read at most, bytes: well past the
// largest body a client is likely to send whole before it reads.
inline constexpr int kLingerMs = 2'000;
inline constexpr long long kLingerBytes = 16LL * 1024 * 1024;

// Closes a connection after an answer written before its request was read
// whole (a refusal). Closed at once with input unread, the system resets
// the connection, and a client still sending loses the answer with it. So
// once the answer has gone out the sending side is shut (the client reads
// to its end), and what the client goes on sending is read and dropped
// until it closes too, within kLingerMs and kLingerBytes; then the
// connection closes. Nothing else reads the connection from here on.
void closeLingering(QTcpSocket& socket);

}  // namespace alpaca
