// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

#include <memory>

// A widgets application on the display. When the display cannot be opened
// (an old DISPLAY in an ssh session, an X server that has ended), one on
// Qt's offscreen platform instead of Qt's abort, with failed set, so that
// the caller can run headless.
std::unique_ptr<QApplication> makeWindowedApplication(int& argc, char** argv, bool& failed);
