// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/IndiProgram.h"

#include <QTemporaryDir>

#include <memory>

// The programs an INDI client of the benchmarks talks to, each on a pipe of
// its own, in a home folder of its own (libindi keeps its settings there),
// and connected when that applies.
enum class IndiPeer {
    // indi_varno_dravo on its simulated controller, an absolute focuser
    // (INDI has ABS_FOCUS_POSITION only then): CONNECT and its definitions taken.
    Driver,
    // indi_simulator_focus, Debian's indi-bin: CONNECT and its definitions taken.
    OtherDriver,
    // floor-indi: answers getProperties and does nothing else.
    PipeFloor,
};

struct IndiOptions {
    // More of the driver's options, after --simulate --headless.
    QString driverOptions{};
    // A program it runs under (valgrind and its options).
    QStringList wrapper{};
};

class ConnectedIndi {
public:
    // Throws std::runtime_error when it does not start or connect.
    explicit ConnectedIndi(IndiPeer peer, const IndiOptions& options = {});

    // One round trip, with nothing unread before it: a getProperties of
    // ABS_FOCUS_POSITION until its definition has come. Returns the definition.
    indi_stream::Element read();
    // Returns once the move is reported under way (Busy).
    void startMove(int target);
    // Returns once the abort is reported done (Ok).
    void abortMove();
    // The driver's Alpaca server's port, from its standard error.
    quint16 alpacaPort();
    qint64 pid() const { return program_->pid(); }

private:
    static QByteArray deviceOf(IndiPeer peer);
    QProcessEnvironment environment(IndiPeer peer, const IndiOptions& options) const;
    void connect();
    void sendTo(const QByteArray& tag, const QByteArray& name, const QByteArray& body);

    // The driver's settings file.
    QTemporaryDir files_;
    QByteArray device_;
    std::unique_ptr<IndiProgram> program_;
};
