// SPDX-License-Identifier: GPL-3.0-or-later
// The page's own files, read from the library's resources: the HTML names
// the WebSocket's port and the styles and scripts it loads beside it, the
// look that all the driver's pages share among them.

#include "web/HandBoxPage.h"

#include <gtest/gtest.h>

namespace {

TEST(PageFiles, TheHtmlNamesItsSocketPortAndLoadsItsStylesAndScriptsFromBesideIt) {
    const QString html = web::handBoxPage(40123);
    EXPECT_TRUE(html.contains("data-socket-port=\"40123\""));
    EXPECT_FALSE(html.contains("@SOCKET_PORT@"));
    struct Case {
        const char* name;
        const char* type;
        const char* content;
    };
    for (const Case& c :
         {Case{"handbox.css", "text/css", ".surface"}, Case{"handbox.js", "text/javascript", "new WebSocket("},
          Case{"layout.js", "text/javascript", "function layOut("}, Case{"look.css", "text/css", "[data-look=night]"},
          Case{"look.js", "text/javascript", "localStorage"}}) {
        EXPECT_TRUE(html.contains(QString("\"/handbox/") + c.name + "\"")) << c.name;
        const std::optional<web::PageFile> file = web::handBoxPageFile(c.name);
        ASSERT_TRUE(file) << c.name;
        EXPECT_TRUE(file->contentType.startsWith(c.type)) << c.name;
        EXPECT_TRUE(file->body.contains(c.content)) << c.name;
    }
    for (const char* other : {"handbox.html", "", "../web/page/handbox.js", "picture"})
        EXPECT_FALSE(web::handBoxPageFile(other)) << other;
}

}  // namespace
