// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/PseudoTerminal.h"
#include "sim/SimArguments.h"
#include "sim/SimServer.h"
#include "sim/Symlink.h"

#include <QStringList>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Exit code for a command line that was refused.
constexpr int kBadUsage = 2;

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const sim::SimArguments parsed = sim::parseSimArguments(arguments);
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "varno-dravo-sim: %s\nTry --help.\n", parsed.error.toLocal8Bit().constData());
        return kBadUsage;
    }
    if (parsed.version) {
        std::printf("varno-dravo-sim %s\n", DRAVO_VERSION);
        return 0;
    }
    if (parsed.help) {
        std::fputs(sim::simUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    try {
        sim::PseudoTerminal terminal;
        std::unique_ptr<sim::Symlink> link;
        if (!parsed.link.isEmpty()) link = std::make_unique<sim::Symlink>(parsed.link, terminal.slavePath());
        std::printf("%s\n", terminal.slavePath().toLocal8Bit().constData());
        std::fflush(stdout);
        return sim::serve(parsed, terminal);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "varno-dravo-sim: %s\n", error.what());
        return 1;
    }
}
