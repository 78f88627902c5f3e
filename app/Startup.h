#pragma once

class DriverContext;
class DriverWindows;

// The start-up of the driver process: creates the hand box, brings the
// settings store up to date and loads it, fills and shows the hand box,
// primes the temperature and starts the 10 ms poll timer. The port stays
// closed. standalone: the user started the process rather than a client.
void Main(DriverContext& ctx, DriverWindows& windows, bool standalone);

// Stops the poll timer, saves the position, the stored temperature and the
// window place, and closes the port. Run by the hand box as it unloads.
void ShutdownDriver(DriverContext& ctx, DriverWindows& windows);
void CloseSerialPort(DriverContext& ctx);
