// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PortMap.h"
#include "platform/MemoryProfile.h"

#include <gtest/gtest.h>

namespace {

TEST(PortMap, UnmappedPortsAreUsbAdaptersCountedFromZero) {
    EXPECT_EQ(PortMap::defaultPath(1), "/dev/ttyUSB0");
    EXPECT_EQ(PortMap::defaultPath(2), "/dev/ttyUSB1");
    EXPECT_EQ(PortMap::defaultPath(36), "/dev/ttyUSB35");
}

TEST(PortMap, MappedPortsNameTheirDevice) {
    MemoryProfile profile;
    profile.preset("COM2", "/dev/serial/by-id/usb-FTDI-if00-port0", "Ports");
    profile.preset("COM3", "  ", "Ports");
    profile.preset("COM4", "/dev/ttyACM0");  // not in the Ports subkey
    struct Case {
        int port;
        const char* path;
    } const cases[] = {
        {1, "/dev/ttyUSB0"},
        {2, "/dev/serial/by-id/usb-FTDI-if00-port0"},
        {3, "/dev/ttyUSB2"},
        {4, "/dev/ttyUSB3"},
    };
    const auto resolve = PortMap::resolver(profile);
    for (const Case& c : cases) {
        EXPECT_EQ(PortMap::resolve(profile, c.port), c.path) << "COM" << c.port;
        EXPECT_EQ(resolve(c.port), c.path) << "COM" << c.port;
    }
}

}  // namespace
