// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed library's entry points, which the program resolves by name
// (platform/WindowSystem.h).

#include "platform/WindowSystem.h"
#include "windowed/QtWindowSystem.h"
#include "windowed/WindowedApplication.h"

#include <exception>
#include <type_traits>

extern "C" Q_DECL_EXPORT const char dravoWindowSystemVersion[] = DRAVO_VERSION;

extern "C" Q_DECL_EXPORT WindowSystem* dravoMakeWindowSystem(int* argc, char** argv) {
    try {
        bool failed = false;
        std::unique_ptr<QApplication> application = makeWindowedApplication(*argc, argv, failed);
        return new QtWindowSystem(std::move(application), failed);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The types the program calls it by.
static_assert(std::is_same_v<decltype(&dravoMakeWindowSystem), MakeWindowSystemFunction>);
