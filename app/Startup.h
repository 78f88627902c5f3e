// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class DriverContext;
class DriverWindows;

// The start-up of the driver process: creates the hand box, brings the
// settings store up to date and loads it, fills and shows the hand box,
// primes the temperature and starts the 10 ms poll timer. The port stays
// closed. standalone: the user started the process rather than a client.
// The trail of boxes is left out when ctx.quietStart is set or the
// settings ask for it.
void Main(DriverContext& ctx, DriverWindows& windows, bool standalone);

// Stops the poll timer, saves the position, the stored temperature and the
// window place, and closes the port. Run by the hand box as it unloads.
void ShutdownDriver(DriverContext& ctx, DriverWindows& windows);

// Runs load, the reading of the stored-position descriptions; when it
// fails, writes fallback under all five keys and runs it once more.
void LoadDescriptionsOrFallBack(DriverContext& ctx, const QString& fallback, const std::function<void()>& load);
void CloseSerialPort(DriverContext& ctx);
