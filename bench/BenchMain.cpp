// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/BenchMain.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QByteArray program = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toLocal8Bit();
    try {
        const std::unique_ptr<SharedByCases> shared = registerBenchmarks();
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program.constData(), e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
