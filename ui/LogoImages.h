// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace ui {

// Makes the logo pictures under ":/images/" available. The resource lives in
// the static dravo library, whose unreferenced objects the linker drops, so
// every form that shows a logo calls this first. Safe to call more than once.
void registerLogoImages();

}  // namespace ui
