// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

namespace sim {

// Cuts the byte stream the driver writes into the controller's commands.
// Commands carry no common terminator, so each one is recognised by its
// code: ':' starts a command, a few codes end after a fixed number of
// characters, the others at '#'. Outside a command, '#', the identification
// byte and 'S' are commands of one byte each, and other bytes are noise.
// A new ':' abandons a half-received command; so does a byte that cannot
// follow what came before (a command with an unknown code, or a non-digit
// where a digit belongs, which is then read afresh outside the command).
class CommandFramer {
public:
    // Takes one byte; returns the whole command when this byte completes one.
    std::optional<QByteArray> feed(char byte);

private:
    enum class Ending { Open, Complete, TakesDigit, AtHash, Unknown };
    static Ending ending(const QByteArray& partial);
    std::optional<QByteArray> take();

    QByteArray partial_;
};

}  // namespace sim
