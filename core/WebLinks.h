// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class DriverContext;

// The web pages behind the windows' logos; their addresses are settings
// (the [Links] section).
enum class WebPage { Maker, ControllerMaker, Ascom };

// Opens url in the person's web browser. When nothing can open it, a
// warning says there seems to be no browser; the caller goes on either way.
void OpenUrl(DriverContext& ctx, const QString& url);
// Opens the page at its stored address; an empty address opens nothing.
void openWebPage(DriverContext& ctx, WebPage page);
