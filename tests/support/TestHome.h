// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Starts program with arguments in a home of its own: HOME and the XDG
// config, state, cache and data folders in a temporary folder that lasts as
// long as process, so no run reads or leaves another's settings, log or
// kept copies. base is the environment it starts from (a display, say).
// Returns that home folder.
QString startInTestHome(QProcess& process, const QString& program, const QStringList& arguments,
                        QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

// base with HOME and the XDG folders in home, as startInTestHome gives them.
QProcessEnvironment environmentWithHome(const QString& home,
                                        QProcessEnvironment base = QProcessEnvironment::systemEnvironment());

// The home folder startInTestHome last gave process; empty if none.
QString testHome(const QProcess& process);
