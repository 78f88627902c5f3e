// SPDX-License-Identifier: GPL-3.0-or-later
// Who may open the page's WebSocket: the driver's own page on this
// computer, or a client that names no page; never a page of another site.

#include "web/PageSocketServer.h"

#include <gtest/gtest.h>

namespace {

TEST(PageSocketChecks, OnlyTheDriversOwnPageOrNoPageAtAllMayOpenTheSocket) {
    struct Case {
        const char* origin;
        const char* host;
        bool allowed;
    };
    const quint16 pagePort = 11111;
    for (const Case& c : {
             Case{"http://127.0.0.1:11111", "127.0.0.1:40000", true},
             Case{"http://localhost:11111", "localhost:40000", true},
             Case{"http://[::1]:11111", "[::1]:40000", true},
             Case{"", "127.0.0.1:40000", true},
             Case{"", "", true},
             Case{"http://127.0.0.1:8080", "127.0.0.1:40000", false},
             Case{"http://evil.example:11111", "127.0.0.1:40000", false},
             Case{"https://127.0.0.1:11111", "127.0.0.1:40000", false},
             Case{"null", "127.0.0.1:40000", false},
             Case{"http://127.0.0.1:11111", "evil.example:40000", false},
         })
        EXPECT_EQ(web::PageSocketServer::fromOwnPage(c.origin, c.host, pagePort), c.allowed)
            << c.origin << " " << c.host;
}

}  // namespace
