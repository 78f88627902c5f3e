// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/CommandFramer.h"

namespace sim {

namespace {

constexpr char kAck = 0x06;
// Longest '#'-terminated command kept while waiting for its '#', characters;
// the longest real one (a four-digit move) has 9, so anything longer is noise.
constexpr int kLongestCommand = 16;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// What the code received so far says about where the command ends.
CommandFramer::Ending CommandFramer::ending(const QByteArray& partial) {
    if (partial.size() < 2) return Ending::Open;
    const char first = partial[1];
    if (first == 'F') return Ending::AtHash;
    if (first == 'G') return Ending::TakesDigit;
    if (partial.size() < 3) return first == 'R' || first == 'C' || first == 'T' ? Ending::Open : Ending::Unknown;
    const QByteArray code = partial.mid(1, 2);
    if (code == "RQ" || code == "CQ" || code == "CC" || code == "TA") return Ending::TakesDigit;
    if (first == 'R' && QByteArray("PTABEHIG").contains(code[1])) return Ending::Complete;
    if (first == 'C' && QByteArray("POFSW").contains(code[1])) return Ending::AtHash;
    if (first == 'T' && QByteArray("TSBC").contains(code[1])) return Ending::AtHash;
    return Ending::Unknown;
}

std::optional<QByteArray> CommandFramer::take() {
    QByteArray command;
    command.swap(partial_);
    return command;
}

std::optional<QByteArray> CommandFramer::feed(char byte) {
    if (byte == ':') {
        partial_ = ":";
        return std::nullopt;
    }
    if (partial_.isEmpty()) {
        if (byte == '#' || byte == kAck || byte == 'S') return QByteArray(1, byte);
        return std::nullopt;
    }
    switch (ending(partial_)) {
    case Ending::TakesDigit:
        if (!isDigit(byte)) {
            partial_.clear();
            return feed(byte);
        }
        partial_ += byte;
        return take();
    case Ending::AtHash:
        partial_ += byte;
        if (byte == '#') return take();
        if (partial_.size() > kLongestCommand) partial_.clear();
        return std::nullopt;
    default: break;
    }
    partial_ += byte;
    const Ending now = ending(partial_);
    if (now == Ending::Complete) return take();
    if (now == Ending::Unknown) partial_.clear();
    return std::nullopt;
}

}  // namespace sim
