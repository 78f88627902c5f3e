// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClientFixture.h"

#include "core/SettingsKeys.h"

namespace {

// A process started by the user: clients come and go, the hand box stays.
class UserStarted : public ClientFixture {
protected:
    UserStarted() { traffic().chkOther.setChecked(true); }
};

// A process started by a client: it lives as long as its clients.
class ClientStarted : public ClientFixture {
protected:
    ClientStarted() : ClientFixture(false) { traffic().chkOther.setChecked(true); }
};

void disableManualControls(frmHandBoxT& hb) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&hb.cmdIn, &hb.cmdOut, &hb.ContIN, &hb.ContOut,
                                                              &hb.ManStepSize, &hb.sldFocusRate, &hb.AllowTempCompCB})
        c->setEnabled(false);
}

bool manualControlsEnabled(frmHandBoxT& hb) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&hb.cmdIn, &hb.cmdOut, &hb.ContIN, &hb.ContOut,
                                                              &hb.ManStepSize, &hb.sldFocusRate, &hb.AllowTempCompCB})
        if (!c->enabled()) return false;
    return true;
}

TEST_F(UserStarted, UnlinkIsIgnoredButGivesTheHandBoxBack) {
    disableManualControls(hb());
    hb().CompManual.setEnabled(false);
    f().setLink(false);
    EXPECT_FALSE(f().Link());
    EXPECT_TRUE(trace().contains("Link: True -> False (ignored, not auto launch)\r\n")) << trace().toStdString();
    EXPECT_TRUE(manualControlsEnabled(hb()));
    EXPECT_TRUE(hb().CompManual.enabled());
    EXPECT_TRUE(d.port.connected());
}

// A client that never linked takes nobody's link with it.
TEST_F(UserStarted, ClientsAreNotCountedAndTheLastLinkedLeavesTheHandBoxUp) {
    auto second = std::make_unique<Focuser>(d.ctx);
    EXPECT_EQ(d.s.g_iUserCount, 0);
    disableManualControls(hb());
    second.reset();
    EXPECT_TRUE(f().Link());
    EXPECT_FALSE(manualControlsEnabled(hb()));
    client.reset();
    EXPECT_FALSE(d.s.g_bLinked);
    EXPECT_TRUE(trace().endsWith("Link: False (done)\r\n")) << trace().toStdString();
    EXPECT_TRUE(manualControlsEnabled(hb()));
    EXPECT_FALSE(hb().unloadedAlready());
    EXPECT_TRUE(hb().timer.enabled());
    EXPECT_TRUE(d.port.connected());
}

TEST_F(UserStarted, LinkWhileThePortIsOpenIdentifiesTheControllerAgain) {
    client->setLink(false);
    ASSERT_TRUE(d.port.connected());
    d.runtime.clearMessages();
    d.takeTranscript();
    f().setLink(true);
    EXPECT_TRUE(f().Link());
    EXPECT_TRUE(d.port.connected());
    EXPECT_TRUE(d.runtime.messages().isEmpty()) << d.runtime.messages().join('|').toStdString();
    const QStringList t = d.takeTranscript();
    EXPECT_TRUE(t.contains("\x06"));
    EXPECT_EQ(t.last(), ":CP+000000#");
    d.run(2000);
    EXPECT_TRUE(d.runtime.messages().isEmpty()) << d.runtime.messages().join('|').toStdString();
}

TEST_F(UserStarted, LinkThatLeavesThePortClosedIsAnError) {
    client->setLink(false);
    d.port.setConnected(false);
    d.simPort.setAvailable(false);
    d.runtime.clearMessages();
    EXPECT_EQ(thrown([&] { f().setLink(true); }),
              (DriverError{0x80040500, "Could not open VARNO DRAVO serial on Comm Port = 2"}));
    EXPECT_EQ(d.runtime.messages(), QStringList{"Could not open VARNO DRAVO serial on Comm Port = 2"});
    EXPECT_FALSE(f().Link());
}

TEST_F(ClientStarted, UnlinkKeepsTheLinkWhileAnotherClientRemains) {
    auto second = std::make_unique<Focuser>(d.ctx);
    second->setLink(true);
    EXPECT_EQ(d.s.g_iUserCount, 2);
    f().setLink(false);
    EXPECT_FALSE(f().Link());
    EXPECT_TRUE(second->Link());
    EXPECT_TRUE(d.s.g_bLinked);
    EXPECT_TRUE(trace().contains("Link: True -> False (done)\r\n")) << trace().toStdString();

    second.reset();
    EXPECT_EQ(d.s.g_iUserCount, 1);
    EXPECT_FALSE(d.s.g_bLinked);
    EXPECT_FALSE(hb().unloadedAlready());
}

TEST_F(ClientStarted, LastClientGoingShutsTheDriverDown) {
    auto second = std::make_unique<Focuser>(d.ctx);
    second.reset();
    EXPECT_FALSE(hb().unloadedAlready());
    EXPECT_TRUE(d.port.connected());

    // Where the controller's counter stands at the end is what is stored.
    d.controller.setPosition(1234);
    client.reset();
    EXPECT_TRUE(hb().unloadedAlready());
    EXPECT_FALSE(hb().timer.enabled());
    EXPECT_FALSE(d.port.connected());
    EXPECT_EQ(d.profile.readValue(kDriverId, "Position"), "1234");
}

// Closing the window ends the driver for its clients: the person is told
// how many are linked first and may keep it open.
TEST_F(UserStarted, ClosingTheHandBoxWithClientsLinkedAsksFirst) {
    Focuser second(d.ctx);
    second.setLink(true);
    d.runtime.clearMessages();
    const QString question =
        "2 clients are linked to the focuser. Closing the hand box ends the driver and the link. Close anyway?";

    d.runtime.confirmAnswers = {false};
    hb().requestClose();
    EXPECT_EQ(d.runtime.messages(), QStringList{question});
    EXPECT_FALSE(hb().unloadedAlready());
    EXPECT_TRUE(d.port.connected());

    second.setLink(false);
    d.runtime.clearMessages();
    d.runtime.confirmAnswers = {true};
    hb().requestClose();
    d.runtime.processEvents();  // the unload runs once the close's own handling has returned
    EXPECT_TRUE(d.runtime.messages().value(0).startsWith("1 client is linked to the focuser."));
    EXPECT_TRUE(hb().unloadedAlready());
    EXPECT_FALSE(d.port.connected());
}

TEST_F(UserStarted, ClosingTheHandBoxWithNoClientLinkedAsksNothing) {
    client->setLink(false);
    d.runtime.clearMessages();
    hb().requestClose();
    d.runtime.processEvents();
    EXPECT_TRUE(hb().unloadedAlready());
    EXPECT_FALSE(d.runtime.messages().join('|').contains("Close anyway?"));
}

}  // namespace
