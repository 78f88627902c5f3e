// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// indiserver running indi_varno_dravo from the build, with the driver's
// options and a home of the test's. indiserver listens on every address:
// tests run it in a network namespace of their own.
class IndiServerProcess {
public:
    // A port of the tests' own, not INDI's standard 7624.
    static constexpr int kPort = 7630;
    // Waits for a start or an end, ms.
    static constexpr int kWaitMs = 10'000;

    // indiserver goes by its process id; the driver, whose input it held,
    // must end by itself. Should it not, it goes by its id too.
    ~IndiServerProcess();

    bool start(const QString& home, const QString& driverOptions);
    // Ends indiserver as a service manager does, with SIGTERM.
    bool terminate();
    // The driver's process id, as indiserver logged it; 0 before it did.
    qint64 driverPid();
    // What indiserver logged, the driver's standard error among it.
    QString log();

private:
    QProcess server_;
    QString log_;
};

// The process is gone or has ended, waiting up to timeoutMs for it.
bool processEnded(qint64 pid, int timeoutMs);

// An Alpaca client's requests on a member of focuser 0 at 127.0.0.1:port:
// the answer's Value, empty when it has none.
QString alpacaGet(int port, const QString& member);
QString alpacaPut(int port, const QString& member, const QByteArray& form = {});
