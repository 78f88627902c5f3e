// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dravo2Fixture.h"

namespace {

using StoredPositions = Dravo2Fixture;

TEST_F(StoredPositions, SaveStoresTheCurrentPositionAndShowsTheReplyAsItCame) {
    d.controller.setPosition(1234);
    hb().SavePosition2.click();
    EXPECT_EQ(d.takeTranscript(), (QStringList{":CQ2", ":RQ2"}));
    EXPECT_EQ(hb().Position2.text(), "+001234");
    EXPECT_EQ(d.s.dravo2.storedPositions[2], "+001234");
}

TEST_F(StoredPositions, SaveAndGotoFailSilently) {
    d.controller.setPosition(1234);
    hb().SavePosition2.click();
    d.controller.setPosition(50);
    d.port.noReplyTo = ":RQ2";
    hb().SavePosition2.click();
    EXPECT_EQ(hb().Position2.text(), "+001234");

    d.port.noReplyTo.clear();
    d.port.failTransmit = true;
    hb().SavePosition2.click();
    hb().GotoPosition2.click();
    d.port.failTransmit = false;
    EXPECT_EQ(hb().Position2.text(), "+001234");
    EXPECT_TRUE(d.runtime.messages().isEmpty());

    d.takeTranscript();
    d.port.setConnected(false);
    hb().SavePosition1.click();
    hb().GotoPosition1.click();
    EXPECT_TRUE(d.takeTranscript().isEmpty());
}

TEST_F(StoredPositions, GotoSendsOnlyTheMoveAndThePollLoopFollows) {
    d.controller.setPosition(300);
    hb().SavePosition4.click();
    d.controller.setPosition(100);
    d.s.g_lPosition = 100;
    d.takeTranscript();
    hb().GotoPosition4.click();
    EXPECT_EQ(d.takeTranscript(), QStringList{":G4"});
    EXPECT_EQ(d.s.g_lPosition, 100);
    hb().timer.setEnabled(true);
    d.run(2100);
    EXPECT_EQ(hb().PositionTF.caption(), "300");
}

TEST_F(StoredPositions, EveryChangeOfADescriptionIsWritten) {
    d.profile.clearWrites();
    for (const char* typed : {"a", "ab", "abc"}) hb().DescriptionPosition3.setText(typed);
    EXPECT_EQ(d.profile.writes(),
              (QStringList{"DescriptionPosition3=a", "DescriptionPosition3=ab", "DescriptionPosition3=abc"}));
}

// Typed on the desktop or on the page, the box is the same model: a text
// the settings refuse leaves the box with the stored one and says why.
TEST_F(StoredPositions, ARefusedDescriptionLeavesTheStoredOneAndSaysWhy) {
    hb().DescriptionPosition3.setText("Moon");
    const std::pair<QString, QString> refused[] = {
        {QString("Moon") + QChar(u'\0') + "x", "it holds a control character (U+0000 at character 5)"},
        {QString(300, u'm'), "it has 300 characters, more than 256"},
    };
    for (const auto& [typed, why] : refused) {
        d.runtime.clearMessages();
        d.profile.clearWrites();
        hb().DescriptionPosition3.setText(typed);
        EXPECT_EQ(d.runtime.messages(),
                  QStringList{"VARNO DRAVO error: The text for DescriptionPosition3 is not stored: " + why});
        EXPECT_EQ(hb().DescriptionPosition3.text(), "Moon");
        EXPECT_TRUE(d.profile.writes().isEmpty()) << qPrintable(d.profile.writes().join('\n'));
    }
}

TEST_F(StoredPositions, PositionsButtonWidensAndNarrowsKeepingHeightAndPlace) {
    hb().move(300, 450);
    const ui::Place before = hb().place();
    hb().cmdPositions.click();
    EXPECT_TRUE(hb().AdvancedMode());
    EXPECT_EQ(hb().place().width, 7710);
    EXPECT_EQ(hb().cmdPositions.caption(), "<-Position");
    hb().cmdPositions.click();
    EXPECT_FALSE(hb().AdvancedMode());
    EXPECT_EQ(hb().cmdPositions.caption(), "Position->");
    const ui::Place after = hb().place();
    EXPECT_EQ(after.width, 2430);
    EXPECT_EQ(after.height, before.height);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
}

TEST(StoredPositionsOfAPlainController, CannotBeShown) {
    TestDriver d(sim::Options{.model = sim::Model::Plain});
    d.startConnected();
    frmHandBoxT& hb = *d.windows.handBox;
    EXPECT_EQ(hb.cmdPositions.caption(), "No Dravo2 ");
    EXPECT_FALSE(hb.cmdPositions.enabled());
    for (ui::TextBox* box : hb.descriptionBoxes()) EXPECT_FALSE(box->enabled());
    for (ui::Button* b : hb.saveButtons()) EXPECT_FALSE(b->enabled());
}

}  // namespace
