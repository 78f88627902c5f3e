// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowSystem.h"

#include <QString>
#include <QStringList>

// The windowed library (gui/, the display's Qt parts), loaded only when the
// program runs with a display. It is looked for where the program's own
// file is: in the package's private library folder relative to it, so that
// an install under any prefix finds its own, then beside it, as in the
// build tree. Never in the current folder, nor where the environment says.
struct WindowedLibrary {
    MakeWindowSystemFunction makeWindowSystem = nullptr;
    // Why it cannot be had, when makeWindowSystem is null.
    QString failure;
};

WindowedLibrary loadWindowedLibrary();
// The places looked in, first to last, for a program in programFolder.
QStringList windowedLibraryPlaces(const QString& programFolder);
