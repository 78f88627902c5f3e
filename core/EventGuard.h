#pragma once

#include <functional>

class DriverContext;

// Runs driver code that an event started (a poll tick, a click, a typed
// character) so that no exception reaches the event loop: a failure, such
// as a settings file that cannot be written, is shown in a message box and
// the driver goes on.
void runGuarded(DriverContext& ctx, const std::function<void()>& work);

// The handler that runs work guarded.
inline std::function<void()> guarded(DriverContext& ctx, std::function<void()> work) {
    return [&ctx, work = std::move(work)] { runGuarded(ctx, work); };
}
