// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ServedPorts.h"
#include "core/SettingsKeys.h"
#include "platform/MemoryProfile.h"

#include <gtest/gtest.h>

namespace {

// An option beats the settings file, which beats the default; a stored
// value that is no port number is named and the default used.
TEST(ServedPorts, TheOptionThenTheSettingsFileThenTheDefault) {
    struct Case {
        QStringList args;
        QString storedPort, storedPagePort;
        quint16 alpaca, page;
        QStringList warnings;
    };
    const Case cases[] = {
        {{}, "", "", 11111, 0, {}},
        {{}, "11200", "11201", 11200, 11201, {}},
        {{"--alpaca-port", "0", "--page-port", "9000"}, "11200", "11201", 0, 9000, {}},
        {{},
         "65536",
         "x",
         11111,
         0,
         {"the setting Port=65536 in [Alpaca] is no port number; 11111 is used",
          "the setting PagePort=x in [Alpaca] is no port number; 0 is used"}},
        {{}, "-1", " ", 11111, 0, {"the setting Port=-1 in [Alpaca] is no port number; 11111 is used"}},
    };
    for (const Case& c : cases) {
        MemoryProfile profile;
        profile.preset("Port", c.storedPort, kAlpaca);
        profile.preset("PagePort", c.storedPagePort, kAlpaca);
        const ServedPorts ports = servedPorts(parseCommandLine(c.args), profile);
        const std::string what = (c.args.join(' ') + " / " + c.storedPort + " " + c.storedPagePort).toStdString();
        EXPECT_EQ(ports.alpaca, c.alpaca) << what;
        EXPECT_EQ(ports.page, c.page) << what;
        EXPECT_EQ(ports.warnings, c.warnings) << what;
    }
}

TEST(ServedPorts, ARefusedPortNamesTheSettingsKeyAndTheOption) {
    EXPECT_EQ(alpacaPortRefusal(11111, "127.0.0.1", "The bound address is already in use", "/home/u/s.ini"),
              "The Alpaca port 11111 on 127.0.0.1 cannot be used: The bound address is already in use. Another "
              "program (or another VARNO DRAVO driver) holds it. For another port, set Port=N in the [Alpaca] "
              "section of /home/u/s.ini, or start this one with --alpaca-port N.");
}

}  // namespace
