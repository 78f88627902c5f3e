// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "handbox/HandBoxForm.h"
#include "setup/SetupForm.h"
#include "traffic/TrafficForm.h"

#include <memory>

namespace layout_test {

inline const char* const kFormNames[] = {"frmHandBoxT", "frmSetup", "frmShowT"};

// A fresh window of the given form name; null for an unknown name.
inline std::unique_ptr<ui::Form> makeForm(const QString& name) {
    if (name == "frmHandBoxT") return std::make_unique<handbox::HandBoxForm>();
    if (name == "frmSetup") return std::make_unique<setup::SetupForm>();
    if (name == "frmShowT") return std::make_unique<traffic::TrafficForm>();
    return nullptr;
}

}  // namespace layout_test
