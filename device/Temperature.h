// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class DriverContext;

// Takes one fresh temperature reading, fills the averaging table with it and
// makes it the current and the last-compensation temperature. With the port
// closed the temperature becomes the no-reading marker. The poll timer is
// off while it runs and is put back as it was found.
void ReadTemperature(DriverContext& ctx);

// A reading of the controller (tenths of a degree Celsius) in the driver's unit.
double temperatureInUnit(double celsius, bool centigrade);
// A temperature in the driver's unit in degrees Celsius, as clients are
// given it whatever unit the windows keep.
double temperatureInCelsius(double temperature, bool centigrade);
