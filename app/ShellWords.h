// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Splits a line into words as a POSIX shell does, without expanding
// anything: blanks separate words; single quotes keep everything up to the
// next single quote; double quotes keep everything but a backslash before
// ", \, $ or `; a backslash outside quotes keeps the next character.
// Nothing when a quote is left open. (QProcess::splitCommand knows double
// quotes only, so a path in single quotes would keep its quotes.)
std::optional<QStringList> splitShellWords(const QString& line);
