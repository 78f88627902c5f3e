// SPDX-License-Identifier: GPL-3.0-or-later
#include "device/EventGuard.h"

#include "core/DriverContext.h"

void showFailure(DriverContext& ctx, const QString& what) {
    ctx.message("VARNO DRAVO error: " + what, MessageKind::Error);
}
