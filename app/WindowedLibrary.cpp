// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowedLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <algorithm>

namespace {

// The program's own file, whatever name started it (indi_varno_dravo is a link).
QString programFolder() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

}  // namespace

QStringList windowedLibraryPlaces(const QString& programFolder) {
    const QDir folder(programFolder);
    return {
        QDir::cleanPath(folder.filePath(QStringLiteral(DRAVO_WINDOWED_FOLDER_FROM_PROGRAM "/" DRAVO_WINDOWED_FILE))),
        folder.filePath(QStringLiteral(DRAVO_WINDOWED_FILE))};
}

WindowedLibrary loadWindowedLibrary() {
    const QStringList places = windowedLibraryPlaces(programFolder());
    const auto found =
        std::find_if(places.begin(), places.end(), [](const QString& path) { return QFileInfo::exists(path); });
    if (found == places.end()) return {.failure = "neither " + places.join(QStringLiteral(" nor ")) + " exists"};
    // Never unloaded: the display and its windows live until the process ends.
    QLibrary library(*found);
    if (!library.load()) return {.failure = library.errorString()};
    const auto* version = reinterpret_cast<const char*>(library.resolve(kWindowSystemVersionSymbol));
    if (!version || qstrcmp(version, DRAVO_VERSION) != 0)
        return {.failure = *found + " is not of this program's version " DRAVO_VERSION};
    const auto make = reinterpret_cast<MakeWindowSystemFunction>(library.resolve(kMakeWindowSystemSymbol));
    if (!make) return {.failure = *found + " has no " + QString::fromLatin1(kMakeWindowSystemSymbol)};
    return {.makeWindowSystem = make};
}
