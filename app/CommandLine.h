// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// What the driver program was asked to do on its command line.
struct CommandLine {
    bool simulate = false;
    QStringList simulatorArguments;  // passed on to the simulator program
    QString settingsFile;            // empty: the user's settings file
    bool headless = false;
    bool windows = false;               // asked for the windows (INDI mode has none unless asked)
    bool embedding = false;             // started by a client
    bool indi = false;                  // INDI on standard input and output
    bool quietStart = false;            // no start-up message boxes (or their lines)
    bool verbose = false;               // every exchange and client call in the log too
    std::optional<quint16> alpacaPort;  // not given: the settings file's, or 11111
    std::optional<quint16> pagePort;    // the hand box page's WebSocket; 0: the system picks
    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    bool showVersion = false;
    bool showHelp = false;
    QString error;  // not empty when the command line is wrong
};

// Parses the arguments after the program name.
CommandLine parseCommandLine(const QStringList& arguments);
QString commandLineHelp();
