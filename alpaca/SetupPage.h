#pragma once

#include <QString>

class DriverContext;

namespace alpaca {

// The HTML page of /setup: what the driver is, its serial port and its state.
QString setupPage(DriverContext& ctx);

}  // namespace alpaca
