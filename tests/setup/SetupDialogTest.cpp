// SPDX-License-Identifier: GPL-3.0-or-later
#include "setup/SetupDialog.h"
#include "core/SettingsKeys.h"
#include "handbox/HandBox.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

namespace {

// The dialog of a driver connected to a simulated Dravo2 with a probe.
class SetupDialog : public ::testing::Test {
protected:
    SetupDialog() { d.startConnected(); }

    frmSetup& dlg() { return d.windows.setupDialog(); }
    setup::SetupForm& f() { return dlg().form(); }
    frmHandBoxT& hb() { return *d.windows.handBox; }

    TestDriver d;
};

TEST_F(SetupDialog, HalfStepAndFullTorqueExcludeEachOther) {
    f().chkHalfStep.toggle();
    f().chkFullTorque.toggle();
    EXPECT_TRUE(dlg().FullTorque());
    EXPECT_FALSE(dlg().HalfStep());
    f().chkHalfStep.toggle();
    EXPECT_TRUE(dlg().HalfStep());
    EXPECT_FALSE(dlg().FullTorque());
}

TEST_F(SetupDialog, CentigradeShowsItsUnitOnTheHandBoxAndReadsAgain) {
    f().chkCentigrade.setChecked(true);
    EXPECT_EQ(hb().TempL.caption(), "Temp (°C):");
    d.takeTranscript();
    f().chkCentigrade.setChecked(false);
    EXPECT_EQ(hb().TempL.caption(), "Temp (°F):");
    EXPECT_TRUE(d.takeTranscript().contains(":RT"));
}

TEST_F(SetupDialog, SensorAndBacklashBoxesDecideWhatCanBeEdited) {
    f().chkCanTemp.setChecked(true);
    f().chkSynchronous.setChecked(true);
    EXPECT_TRUE(f().BacklashCompTF.enabled());
    EXPECT_TRUE(f().chkBacklashDir.enabled());
    f().chkSynchronous.setChecked(false);
    EXPECT_FALSE(f().BacklashCompTF.enabled());
    EXPECT_FALSE(f().chkBacklashDir.enabled());
    EXPECT_TRUE(f().TempMaxTF.enabled());

    d.s.g_bCanTemp = false;  // the probe is gone
    f().chkCanTemp.setChecked(false);
    for (ui::Control* c :
         std::initializer_list<ui::Control*>{&f().chkCanTempComp, &f().TempCurTF, &f().TempMaxTF, &f().TempStepsTF,
                                             &f().chkCentigrade, &f().chkSynchronous})
        EXPECT_FALSE(c->enabled()) << c->name().toStdString();
    EXPECT_FALSE(hb().TempCompCB.checked());
    EXPECT_FALSE(hb().AllowTempCompCB.enabled());
    EXPECT_FALSE(d.s.g_bTempComp);

    f().optTypeRelative.select();
    EXPECT_FALSE(f().MaxStepTF.enabled());
    f().optTypeAbsolute.select();
    EXPECT_TRUE(f().MaxStepTF.enabled());
}

TEST_F(SetupDialog, AnUnconfirmedPortChoiceGivesWayToTheStoredPort) {
    d.profile.preset("COM PortF", " 3");
    f().gPort.setListIndex(7);
    f().chkCanStepSize.toggle();
    EXPECT_EQ(f().gPort.listIndex(), 2);
    d.profile.preset("COM PortF", "41");
    f().chkCanStepSize.toggle();
    EXPECT_EQ(f().gPort.listIndex(), -1);
}

TEST_F(SetupDialog, OkWritesTheSelectedPortWithItsLeadingBlank) {
    f().gPort.setListIndex(20);
    f().cmdOK.click();
    EXPECT_EQ(d.profile.readValue(kDriverId, "COM PortF"), " 21");
    EXPECT_TRUE(dlg().Result());
    EXPECT_FALSE(f().visible());

    // A stored port the list cannot show is kept.
    d.profile.preset("COM PortF", "garbage");
    f().chkCanStepSize.toggle();
    f().cmdOK.click();
    EXPECT_EQ(d.profile.readValue(kDriverId, "COM PortF"), "garbage");
}

TEST_F(SetupDialog, ChosenDeviceIsMappedToTheSelectedPortByOk) {
    const QString adapter = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0";
    d.simPort.devices = {adapter, "/dev/ttyACM0"};
    d.simPort.device = "/dev/ttyUSB3";
    dlg().refreshDevices();
    f().gPort.setListIndex(3);
    EXPECT_EQ(f().lblPortDevice.caption(), "COM 4 is /dev/ttyUSB3");
    EXPECT_EQ(f().gDevice.items(), QStringList({"Keep /dev/ttyUSB3 (not present)", adapter, "/dev/ttyACM0"}));
    EXPECT_EQ(f().gDevice.listIndex(), 0);
    f().gDevice.setListIndex(1);
    EXPECT_EQ(f().lblPortDevice.caption(), "COM 4 is " + adapter);
    f().cmdCancel.click();
    EXPECT_EQ(d.profile.readValue(kDriverId, "COM4", "Ports"), "");

    f().gDevice.setListIndex(2);
    f().gDevice.setListIndex(1);
    f().cmdOK.click();
    EXPECT_EQ(d.profile.readValue(kDriverId, "COM4", "Ports"), adapter);
    EXPECT_EQ(d.profile.readValue(kDriverId, "COM PortF"), " 4");
}

// Under --simulate the port opens the simulator's terminal, whatever the
// map says: the line tells both, and the map is still what a choice changes.
TEST_F(SetupDialog, ThePortLineShowsTheDeviceThisRunOpens) {
    struct Case {
        const char* opened;
        const char* caption;
    };
    for (const Case& c :
         {Case{"/dev/ttyUSB1", "COM 2 is /dev/ttyUSB1"},
          Case{"/dev/pts/7", "COM 2 opens /dev/pts/7 in this run; its stored device is /dev/ttyUSB1"}}) {
        d.simPort.device = c.opened;
        f().gPort.setListIndex(0);
        f().gPort.setListIndex(1);
        EXPECT_EQ(f().lblPortDevice.caption(), c.caption) << c.opened;
    }
    d.simPort.devices = {"/dev/ttyACM0"};
    dlg().refreshDevices();
    f().gDevice.setListIndex(1);
    EXPECT_EQ(f().lblPortDevice.caption(), "COM 2 is /dev/ttyACM0");
}

// An OK that changed something else leaves the port map as it was.
TEST_F(SetupDialog, TheDeviceListStartsAtKeepingThePresentDevice) {
    d.profile.preset("COM2", "/dev/ttyUSB7", "Ports");
    d.simPort.devices = {"/dev/ttyS0"};
    dlg().refreshDevices();
    f().gPort.setListIndex(1);
    EXPECT_EQ(f().gDevice.items().first(), "Keep /dev/ttyUSB7 (not present)");
    EXPECT_EQ(f().gDevice.listIndex(), 0);
    f().MaxIncTF.setText("500");
    f().cmdOK.click();
    EXPECT_EQ(d.profile.readValue(kDriverId, "COM2", "Ports"), "/dev/ttyUSB7");
}

TEST_F(SetupDialog, ResetPositionTakesHalfOfMaximumPositionOrZero) {
    struct Case {
        bool relative;
        const char* maxStep;
        qint32 position;
    };
    for (const Case& c :
         {Case{false, "36000", 18000}, Case{false, "5", 2}, Case{false, "7", 4}, Case{true, "36000", 0}}) {
        d.s.g_lPosition = 123;
        (c.relative ? f().optTypeRelative : f().optTypeAbsolute).select();
        f().MaxStepTF.setText(c.maxStep);
        f().cmdResetPos.click();
        EXPECT_EQ(d.s.g_lPosition, c.position) << c.maxStep;
    }
    d.s.g_lPosition = 123;
    f().optTypeAbsolute.select();
    f().MaxStepTF.setText("far");
    f().cmdResetPos.click();
    EXPECT_EQ(d.s.g_lPosition, 123);
    EXPECT_EQ(d.runtime.messages(), QStringList{"invalid input in Maximum Position"});
}

TEST_F(SetupDialog, CloseBoxUnloadsOnlyWhenAllowed) {
    dlg().setAllowUnload(false);
    f().MaxStepTF.setText("777");
    f().requestClose();
    d.run(10);
    ASSERT_TRUE(dlg().loaded());
    EXPECT_EQ(f().MaxStepTF.text(), "777");
    dlg().setAllowUnload(true);
    f().requestClose();
    d.run(10);
    EXPECT_FALSE(dlg().loaded());
    EXPECT_EQ(f().MaxStepTF.text(), "");
}

TEST_F(SetupDialog, LayoutsChangeOnlyTheHeight) {
    f().cmdAdvanced.click();
    EXPECT_EQ(f().place().height, setup::SetupForm::kAdvancedHeight);
    EXPECT_EQ(f().cmdAdvanced.caption(), "<< Basic");
    f().cmdAdvanced.click();
    EXPECT_EQ(f().place().height, setup::SetupForm::kBasicHeight);
    EXPECT_EQ(f().cmdAdvanced.caption(), "Advanced >>");
    EXPECT_EQ(f().place().width, 5700);
    EXPECT_EQ(f().lblDriverInfo.caption(), "VARNO-Stepper Version 6.0.0");
}

}  // namespace
