// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlpacaHarness.h"

#include "core/SettingsKeys.h"
#include "core/SetupAccess.h"
#include "handbox/HandBox.h"
#include "setup/SetupDialog.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kPage = "/setup/v1/focuser/0/setup";

// The setup page of a driver connected to a simulated Dravo2, posted to as
// a browser posts the form.
class SetupPage : public AlpacaHarness, public ::testing::Test {
protected:
    SetupPage() {
        d.start();
        d.connect();
        d.takeTranscript();
        d.runtime.clearMessages();
    }

    // What a browser sends for the page as it stands, with some fields changed.
    alpaca::Parameters formAsShown(const QHash<QString, QString>& changed) {
        alpaca::Parameters form;
        for (const SetupField& f : d.ctx.setupAccess->webSetup().fields) {
            if (!f.enabled) continue;
            const QString value = changed.value(f.name, f.value);
            if (f.kind == SetupField::Kind::Check && value.isEmpty()) continue;
            form.append(qMakePair(f.name, f.kind == SetupField::Kind::Check ? QString("1") : value));
        }
        form.append(qMakePair(QString("cmdOK"), QString("1")));
        return form;
    }
    alpaca::Reply post(const alpaca::Parameters& form, alpaca::Request::Sender sender = {}) {
        return handler.handle({"POST", kPage, {}, form, sender});
    }
    static QString html(const alpaca::Reply& reply) { return QString::fromUtf8(reply.body); }
    QString stored(const QString& key) { return d.profile.readValue(kDriverId, key); }
};

TEST_F(SetupPage, ShowsTheDialogAsAFormNamedAfterItsControls) {
    d.profile.preset("COM PortF", "2");
    const QString page = html(handler.handle({"GET", kPage, {}, {}}));
    for (const char* field :
         {"MaxStepTF", "MaxIncTF", "gPort", "optType", "chkReverse", "phaseSelectTF", "TempMaxTF", "gDevice"})
        EXPECT_TRUE(page.contains(QString("name=\"%1\"").arg(field))) << field;
    EXPECT_TRUE(page.contains("<form method=\"post\" action=\"" + kPage + "\""));
    EXPECT_TRUE(page.contains("id=\"applying\" hidden>Applying the settings; while the focuser moves"));
    EXPECT_TRUE(page.contains("name=\"MaxStepTF\" id=\"MaxStepTF\" value=\"36000\""));
    EXPECT_TRUE(page.contains("<option value=\"1\" selected>COM 2</option>"));
    EXPECT_TRUE(page.contains("<label for=\"MaxStepTF\">Maximum Position:</label>"));
}

// A post whose fill switches the unit reads the temperature, and a close
// (a signal) during that reading's waits must not tear the form down under
// it: the driver ends once the post has been answered.
TEST_F(SetupPage, EndingWhileAPostReadsTheTemperatureFollowsThePost) {
    const bool centigrade = d.windows.setupDialog().form().chkCentigrade.checked();
    const alpaca::Parameters form = formAsShown({{"chkCentigrade", centigrade ? "" : "1"}});
    bool unloadedInside = true;
    d.runtime.clientInput.push_back([&] {
        d.windows.handBox->Form_Unload();
        unloadedInside = d.windows.handBox->unloadedAlready();
    });
    const alpaca::Reply reply = post(form);
    EXPECT_EQ(reply.httpStatus, 200);
    EXPECT_FALSE(unloadedInside);
    EXPECT_TRUE(d.runtime.clientInput.empty()) << "the post read no temperature";
    d.runtime.processEvents();
    EXPECT_TRUE(d.windows.handBox->unloadedAlready());
}

TEST_F(SetupPage, RefusedValueIsShownBesideItsFieldAndNothingAfterItApplies) {
    const alpaca::Reply reply = post(formAsShown({{"MaxStepTF", "40000"}, {"MaxIncTF", "<b>"}}));
    ASSERT_EQ(reply.httpStatus, 200);
    const QString page = html(reply);
    EXPECT_TRUE(
        page.contains("<span class=\"message\">invalid input in Max Increment, must be 1000 "
                      "&gt; MaxInc &gt; 0</span>"));
    EXPECT_FALSE(page.contains("The settings were applied"));
    EXPECT_TRUE(d.runtime.messages().isEmpty());
    EXPECT_EQ(stored("MaxStep"), "40000");
    EXPECT_EQ(d.s.g_lMaxStep, 40000);
    EXPECT_TRUE(d.takeTranscript().filter(QRegularExpression("^:C")).isEmpty());
}

TEST_F(SetupPage, AcceptedValuesAreAppliedAsTheDesktopDoes) {
    const alpaca::Reply reply =
        post(formAsShown({{"StepTimeTF", "80"}, {"optType", "0"}, {"gPort", "4"}, {"chkReverse", "1"}}));
    EXPECT_TRUE(html(reply).contains("The settings were applied"));
    EXPECT_EQ(stored("Absolute"), "True");
    EXPECT_EQ(stored("Reverse"), "True");
    EXPECT_EQ(stored("COM PortF"), " 5");
    EXPECT_EQ(d.s.g_lStepTime, 80);
    EXPECT_EQ(d.takeTranscript().filter(QRegularExpression("^:C")).first(), ":CO080#");
}

// The page as it comes keeps the port map: an OK that changed another
// value does not point the driver at the first device listed.
TEST_F(SetupPage, ThePortMapChangesOnlyWhenADeviceIsChosen) {
    d.profile.preset("COM2", "/dev/serial/by-id/usb-FTDI-port0", "Ports");
    d.simPort.devices = {"/dev/ttyS0", "/dev/ttyS1"};
    const QString page = html(handler.handle({"GET", kPage, {}, {}}));
    // Listed in full, one option a line: a drop-down would cut the names.
    EXPECT_TRUE(
        page.contains("<input type=\"radio\" name=\"gDevice\" value=\"0\" checked> "
                      "Keep /dev/serial/by-id/usb-FTDI-port0 (not present)</label>"))
        << page.toStdString();
    EXPECT_TRUE(page.contains("<input type=\"radio\" name=\"gDevice\" value=\"2\"> /dev/ttyS1</label>"));
    post(formAsShown({{"MaxIncTF", "500"}}));
    EXPECT_EQ(stored("MaxInc"), "500");
    EXPECT_EQ(d.profile.readValue(kDriverId, "COM2", "Ports"), "/dev/serial/by-id/usb-FTDI-port0");
    post(formAsShown({{"gDevice", "2"}}));
    EXPECT_EQ(d.profile.readValue(kDriverId, "COM2", "Ports"), "/dev/ttyS1");
}

TEST_F(SetupPage, OnlyTheDriversOwnPageMayPost) {
    struct Case {
        alpaca::Request::Sender sender;
        int status;
    };
    const Case cases[] = {
        {{}, 200},
        {{"127.0.0.1:11111", "http://127.0.0.1:11111", ""}, 200},
        {{"127.0.0.1:11111", "", "http://127.0.0.1:11111/setup/v1/focuser/0/setup"}, 200},
        {{"127.0.0.1:11111", "http://evil.example", ""}, 403},
        {{"127.0.0.1:11111", "", "http://evil.example/page"}, 403},
        {{"127.0.0.1:11111", "http://127.0.0.1:8080", ""}, 403},
        {{"", "http://127.0.0.1:11111", ""}, 403},
    };
    for (const Case& c : cases) {
        const alpaca::Reply reply = post(formAsShown({}), c.sender);
        EXPECT_EQ(reply.httpStatus, c.status) << c.sender.origin.toStdString() << " " << c.sender.referer.toStdString();
    }
}

}  // namespace
