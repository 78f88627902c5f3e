// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/SetupAccess.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class DriverContext;

namespace alpaca {

// The HTML page of /setup: what the driver is, its serial port and its
// state, and the setup dialog as a form that posts back to the page.
QString setupPage(DriverContext& ctx, const std::optional<SetupSheet>& sheet);
// The same status alone, refreshing itself every few seconds, with a link
// to the setup form and to the other pages given (address, title).
QString statusPage(DriverContext& ctx, const QList<QPair<QString, QString>>& links = {});
// A page that sends the browser on to another address.
QString redirectPage(const QString& address);

}  // namespace alpaca
