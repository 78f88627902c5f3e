// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LogoImages.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the resource's init function, so it must stand
// outside any namespace.
static void initImagesResource() {
    Q_INIT_RESOURCE(images);
}

namespace ui {

void registerLogoImages() {
    [[maybe_unused]] static const bool registered = (initImagesResource(), true);
}

}  // namespace ui
