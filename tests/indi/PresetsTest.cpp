// SPDX-License-Identifier: GPL-3.0-or-later
// A Dravo2's five stored positions as INDI presets: read from the
// controller, saved from the current position, gone to by the controller
// itself, and described as the hand box describes them.

#include "indi/IndiHarness.h"

#include "core/SettingsKeys.h"
#include "ui/Controls.h"

using namespace indi::property;

namespace {

class IndiPresets : public ::testing::Test, public IndiHarness {
protected:
    IndiPresets() : IndiHarness(true, {.model = sim::Model::Dravo2, .speed = kFastMotor}) {}

    static SentElement last(const std::vector<SentElement>& sent, const QString& property) {
        const std::vector<SentElement> picked = about(sent, property);
        return picked.empty() ? SentElement{} : picked.back();
    }
    void moveTo(int target) {
        newNumber(kAbsolutePosition, kAbsoluteElement, QString::number(target));
        untilStill();
    }
};

}  // namespace

TEST_F(IndiPresets, AreDefinedForADravo2WithTheControllersValues) {
    d.profile.preset("DescriptionPosition0", "Moon");
    connect();
    getProperties();
    const std::vector<SentElement> sent = take();
    for (const QString& name : {kPresets, kPresetGoto, kPresetSave, kPresetDescriptions})
        EXPECT_EQ(last(sent, name).attributes.value("group"), kPresetsGroup) << qPrintable(name);
    const SentElement presets = last(sent, kPresets);
    EXPECT_EQ(presets.members.size(), 5);
    EXPECT_EQ(presets.members.value("PRESET_1"), "0");
    EXPECT_EQ(last(sent, kPresetGoto).members.keys().size(), 5);
    EXPECT_TRUE(last(sent, kPresetGoto).members.contains("Preset 5"));
    EXPECT_EQ(last(sent, kPresetDescriptions).members.value("DESCRIPTION_1"), "Moon");
}

TEST_F(IndiPresets, SaveStoresTheCurrentPositionAndGotoMovesTheControllerThere) {
    connect();
    moveTo(1500);
    newSwitch(kPresetSave, "SAVE_3");
    run(500);
    std::vector<SentElement> sent = take();
    EXPECT_EQ(last(sent, kPresetSave).state(), "Ok");
    EXPECT_EQ(d.controller.slot(2), 1500);
    EXPECT_EQ(last(sent, kPresets).members.value("PRESET_3"), "1500");

    moveTo(4000);
    take();
    newSwitch(kPresetGoto, "Preset 3");
    EXPECT_EQ(last(take(), kPresetGoto).state(), "Ok");
    untilStill();
    run(3000);
    EXPECT_EQ(d.controller.position(), 1500);
    EXPECT_EQ(last(take(), kAbsolutePosition).members.value(kAbsoluteElement), "1500");
}

TEST_F(IndiPresets, GotoAndSaveAreRefusedWhileTheFocuserMoves) {
    connect();
    newNumber(kAbsolutePosition, kAbsoluteElement, "20000");
    std::vector<SentElement> sent;
    Interruption presets(d.runtime, 500, [&] {
        take();
        newSwitch(kPresetGoto, "Preset 1");
        newSwitch(kPresetSave, "SAVE_1");
        sent = take();
    });
    untilStill();
    EXPECT_EQ(last(sent, kPresetGoto).state(), "Alert");
    EXPECT_EQ(last(sent, kPresetGoto).message(), "[ERROR] Goto: the focuser is moving");
    EXPECT_EQ(last(sent, kPresetSave).message(), "[ERROR] Save: the focuser is moving");
    EXPECT_EQ(d.controller.position(), 20000);
}

TEST_F(IndiPresets, DescriptionsAreStoredAndShownInTheHandBox) {
    connect();
    send(
        "<newTextVector device='VARNO DRAVO' name='PRESET_DESCRIPTIONS'>"
        "<oneText name='DESCRIPTION_2'>Jupiter, L filter</oneText></newTextVector>");
    EXPECT_EQ(last(take(), kPresetDescriptions).members.value("DESCRIPTION_2"), "Jupiter, L filter");
    EXPECT_EQ(d.profile.readValue(kDriverId, "DescriptionPosition1"), "Jupiter, L filter");
    EXPECT_EQ(d.windows.handBox->descriptionBoxes()[1]->text(), "Jupiter, L filter");
}

// A description the settings refuse is Alert with the reason; the one
// before it in the same request is kept, and both show as stored.
TEST_F(IndiPresets, ARefusedDescriptionIsAlertWithTheReason) {
    d.profile.preset("DescriptionPosition1", "Jupiter");
    connect();
    send(
        "<newTextVector device='VARNO DRAVO' name='PRESET_DESCRIPTIONS'>"
        "<oneText name='DESCRIPTION_1'>Moon</oneText>"
        "<oneText name='DESCRIPTION_2'>" +
        QString(300, u'j') + "</oneText></newTextVector>");
    const SentElement answer = last(take(), kPresetDescriptions);
    EXPECT_EQ(answer.state(), "Alert");
    EXPECT_EQ(answer.message(),
              "[ERROR] The text for DescriptionPosition1 is not stored: it has 300 characters, more than 256");
    EXPECT_EQ(answer.members.value("DESCRIPTION_1"), "Moon");
    EXPECT_EQ(answer.members.value("DESCRIPTION_2"), "Jupiter");
    EXPECT_EQ(d.profile.readValue(kDriverId, "DescriptionPosition1"), "Jupiter");
}
