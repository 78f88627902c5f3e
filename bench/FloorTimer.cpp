// SPDX-License-Identifier: GPL-3.0-or-later
// floor-timer, the lowest floor of an idle driver: a QCoreApplication on the
// driver's event loop with the driver's 10 ms timer, and nothing else.
// Prints a line once it runs; runs until terminated.

#include "bench/FloorLoop.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    useTheDriversEventLoop();
    QCoreApplication app(argc, argv);
    const TenMsTimer tick;
    std::printf("ticking\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
