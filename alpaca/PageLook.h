// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The day and night looks that every page of the driver shares (setup,
// status, hand box): the style sheet's colours for both, and the script
// that picks one (the person's last choice, else the browser's preference)
// and makes the button with the id "look" switch it.
namespace alpaca {

QByteArray lookStyle();
QByteArray lookScript();

}  // namespace alpaca
