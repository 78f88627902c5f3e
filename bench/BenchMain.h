// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <utility>

// The one main of every benchmark program (BenchMain.cpp): a
// QCoreApplication, Google Benchmark's options, the program's cases, and a
// failure told on standard error as "<program>: <what>" with exit code 1.

// What a program's cases share, such as programs started on first use: kept
// until the cases have run, and dropped while the application still exists.
struct SharedByCases {
    virtual ~SharedByCases() = default;
};

// Defined by each benchmark program: registers its cases. Throws
// std::runtime_error when nothing can be measured (a missing tool).
std::unique_ptr<SharedByCases> registerBenchmarks();

// Started by the first case that needs it, so that a filter that picks one
// case starts only what that case measures.
template <typename T, typename... Args>
T& startedOnce(std::unique_ptr<T>& slot, Args&&... args) {
    if (!slot) slot = std::make_unique<T>(std::forward<Args>(args)...);
    return *slot;
}
