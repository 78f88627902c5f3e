// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;

// A second start on a settings file that a running driver holds brings
// that driver's hand box forward: the running driver listens on a local
// socket named after its settings file (in the user's runtime folder, for
// the user alone), and the second start asks it once before it ends.
//
// The socket's name, for the settings file's lock file (which names the
// file by its canonical path, so every name of the file meets the same
// socket).
QString secondStartSocket(const QString& lockFile);

// The second start's side: asks the driver on that socket to bring its
// hand box forward; true when it did. Needs a QCoreApplication; waits a
// second or two at most, for a driver busy in its start-up.
bool bringRunningDriverForward(const QString& lockFile);

// The running driver's side, from the moment it holds the settings file:
// each request runs bringForward, which says whether there was a window
// to bring forward. A socket left by a killed driver is taken over, as the
// lock proves that no other driver owns it.
class SecondStartListener : public QObject {
public:
    SecondStartListener(const QString& lockFile, std::function<bool()> bringForward);
    ~SecondStartListener() override;
    // Why a second start cannot reach this driver; empty when it can.
    QString failure() const { return failure_; }

private:
    void answer();

    QLocalServer* server_ = nullptr;
    std::function<bool()> bringForward_;
    QString failure_;
};
