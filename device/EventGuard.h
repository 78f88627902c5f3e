// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DriverContext.h"
#include "core/DriverError.h"
#include "device/Gate.h"

#include <QString>

#include <exception>
#include <functional>

// Shows a failure that reached an event's boundary.
void showFailure(DriverContext& ctx, const QString& what);

// Runs driver code that an event started (a poll tick, a click, a typed
// character) as one of the gate's handlers, so that no exception reaches
// the event loop: a failure, such as a settings file that cannot be
// written, is shown in a message box and the driver goes on. A template,
// as the poll tick runs it 100 times a second.
template <typename Work>
void runGuarded(DriverContext& ctx, Work&& work) {
    const Gate::Handler handler(ctx.gate);
    try {
        work();
    } catch (const DriverError& e) {
        showFailure(ctx, e.description);
    } catch (const std::exception& e) {
        showFailure(ctx, QString::fromLocal8Bit(e.what()));
    }
}

// The handler that runs work guarded.
inline std::function<void()> guarded(DriverContext& ctx, std::function<void()> work) {
    return [&ctx, work = std::move(work)] { runGuarded(ctx, work); };
}
