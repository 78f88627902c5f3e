// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the driver's icon (gui/AppIcon.h) at one size into a PNG file. Run
// by the build for each of the sizes the icon theme takes.

#include "gui/AppIcon.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: icon-renderer SIZE FILE.png\n");
        return 2;
    }
    const int size = QString(argv[1]).toInt();
    return gui::iconImage(size).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
