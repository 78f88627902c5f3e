#include "handbox/LogoImages.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the resource's init function, so it must stand
// outside any namespace.
static void initImagesResource() {
    Q_INIT_RESOURCE(images);
}

namespace handbox {

void registerLogoImages() {
    [[maybe_unused]] static const bool registered = (initImagesResource(), true);
}

}  // namespace handbox
