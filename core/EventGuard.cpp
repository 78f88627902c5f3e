#include "core/EventGuard.h"

#include "core/DriverContext.h"

#include <exception>

void runGuarded(DriverContext& ctx, const std::function<void()>& work) {
    try {
        work();
    } catch (const DriverError& e) {
        ctx.message("VARNO DRAVO error: " + e.description);
    } catch (const std::exception& e) {
        ctx.message("VARNO DRAVO error: " + QString::fromLocal8Bit(e.what()));
    }
}
