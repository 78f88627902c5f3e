// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dravo2Fixture.h"

namespace {

const QString kNoBrowser = "It doesn't appear that you have a web browser installed on your system.";
const QString kAscomSite = "https://ascom-standards.org/";

using WebLinks = Dravo2Fixture;

TEST_F(WebLinks, UnsetMakerPagesOpenNothingAndTheAscomPageHasADefault) {
    hb().imgQuindale.click();
    EXPECT_TRUE(d.desktop.openedUrls.isEmpty());
    hb().picASCOM.click();
    setupForm().picASCOM.click();
    EXPECT_EQ(d.desktop.openedUrls, (QStringList{kAscomSite, kAscomSite}));
    EXPECT_TRUE(d.runtime.messages().isEmpty());
}

TEST_F(WebLinks, MakerLogoOpensBothPagesAndWarnsForEachWithoutABrowser) {
    d.profile.preset("MakerPage", "https://maker.example/", "Links");
    d.profile.preset("ControllerMakerPage", "https://controller.example/", "Links");
    d.desktop.browserAvailable = false;
    hb().imgQuindale.click();
    EXPECT_EQ(d.desktop.openedUrls, (QStringList{"https://maker.example/", "https://controller.example/"}));
    EXPECT_EQ(d.runtime.messages(), (QStringList{kNoBrowser, kNoBrowser}));
    EXPECT_EQ(d.runtime.warningTitles(), (QStringList{"VARNO_DRAVO", "VARNO_DRAVO"}));
}

TEST(TopMost, HandBoxFollowsTheSettingAndTheSetupDialogIsAlwaysOnTop) {
    for (const char* onTop : {"True", "False"}) {
        TestDriver d;
        d.profile.preset("RegVer", "6.0.0");
        d.profile.preset("AlwaysOnTop", onTop);
        d.start();
        EXPECT_EQ(d.windows.handBox->topMost(), QString(onTop) == "True");
        EXPECT_TRUE(d.windows.setupDialog().form().topMost());
    }
}

}  // namespace
