// The page's own files, read from the library's resources: the HTML names
// the WebSocket's port and the style and script it loads beside it.

#include "web/HandBoxPage.h"

#include <gtest/gtest.h>

namespace {

TEST(PageFiles, TheHtmlNamesItsSocketPortAndLoadsItsStyleAndScriptFromBesideIt) {
    const QString html = web::handBoxPage(40123);
    EXPECT_TRUE(html.contains("data-socket-port=\"40123\""));
    EXPECT_FALSE(html.contains("@SOCKET_PORT@"));
    struct Case {
        const char* name;
        const char* type;
        const char* content;
    };
    for (const Case& c : {Case{"handbox.css", "text/css", ".surface"},
                          Case{"handbox.js", "text/javascript", "new WebSocket("}}) {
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
