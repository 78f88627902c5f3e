// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/DevicePart.h"

#include <algorithm>

namespace indi {

bool DevicePart::owns(const Vector& vector) const {
    return std::find(vectors_.begin(), vectors_.end(), &vector) != vectors_.end();
}

}  // namespace indi
