// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandLine.h"

#include <QStringList>

class Profile;

// The ports the driver serves on: each as its option gives it, else as
// the settings file's [Alpaca] section does (Port=, PagePort=), else the
// default (11111; 0 for the page, which lets the system pick).
struct ServedPorts {
    quint16 alpaca = 11111;
    quint16 page = 0;
    QStringList warnings;  // a stored value that is no port number, and what is used instead
};

ServedPorts servedPorts(const CommandLine& line, Profile& profile);

// Why the Alpaca port cannot be served, naming the option and the
// settings key that choose another.
QString alpacaPortRefusal(quint16 port, const QString& address, const QString& reason, const QString& settingsFile);
