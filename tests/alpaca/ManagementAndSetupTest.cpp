// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlpacaHarness.h"

#include <QJsonArray>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

class AlpacaPages : public AlpacaHarness, public ::testing::Test {
protected:
    AlpacaPages() { d.start(); }
    QJsonValue management(const QString& path) {
        return value(handler.handle({"GET", "/management/" + path, {{"ClientTransactionID", "3"}}, {}}));
    }
    alpaca::Reply page(const QString& path) { return handler.handle({"GET", path, {}, {}}); }
};

TEST_F(AlpacaPages, ManagementDescribesTheServerAndItsOneDevice) {
    EXPECT_EQ(management("apiversions"), QJsonArray({1}));
    const QJsonObject description = management("v1/description").toObject();
    EXPECT_EQ(description.keys(), QStringList({"Location", "Manufacturer", "ManufacturerVersion", "ServerName"}));
    EXPECT_EQ(description["ManufacturerVersion"], "6.0.0");
    const QJsonArray devices = management("v1/configureddevices").toArray();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0]["DeviceName"], "VARNO DRAVO");
    EXPECT_EQ(devices[0]["DeviceType"], "Focuser");
    EXPECT_EQ(devices[0]["DeviceNumber"], 0);
    EXPECT_FALSE(QUuid::fromString(devices[0]["UniqueID"].toString()).isNull());
    EXPECT_EQ(handler.handle({"GET", "/management/v1/nosuch", {}, {}}).httpStatus, 400);
    EXPECT_EQ(handler.handle({"PUT", "/management/apiversions", {}, {}}).httpStatus, 400);
}

TEST_F(AlpacaPages, UniqueIdIsMadeOnceAndKept) {
    const QString id = handler.management().uniqueId();
    EXPECT_EQ(d.profile.readValue("VARNO_DRAVO.Focuser", "UniqueID", "Alpaca"), id);
    alpaca::RequestHandler restarted(d.ctx);
    EXPECT_EQ(restarted.management().uniqueId(), id);
    d.profile.preset("UniqueID", "not a uuid", "Alpaca");
    alpaca::RequestHandler damaged(d.ctx);
    const QString fresh = damaged.management().uniqueId();
    EXPECT_FALSE(QUuid::fromString(fresh).isNull());
    EXPECT_NE(fresh, id);
}

TEST_F(AlpacaPages, SetupPageShowsPortAndState) {
    d.profile.preset("COM PortF", "3");
    d.simPort.device = "/dev/serial/by-id/usb-<odd>&name";
    d.s.g_lPosition = 1234;
    for (const char* path : {"/setup", "/setup/v1/focuser/0/setup"}) {
        const alpaca::Reply reply = page(path);
        EXPECT_EQ(reply.httpStatus, 200) << path;
        EXPECT_TRUE(reply.contentType.startsWith("text/html")) << path;
        const QString html = QString::fromUtf8(reply.body);
        EXPECT_TRUE(html.contains("COM3 = /dev/serial/by-id/usb-&lt;odd&gt;&amp;name")) << path;
        EXPECT_FALSE(html.contains("<odd>"));
        EXPECT_TRUE(html.contains("<th>Linked</th><td>no</td>"));
        EXPECT_TRUE(html.contains("<th>Position</th><td>1234</td>"));
        EXPECT_TRUE(html.contains("<th>Temperature</th><td>no reading</td>"));
    }
    link();
    EXPECT_TRUE(QString::fromUtf8(page("/setup").body).contains("<th>Temperature</th><td>20.0 °C</td>"));
    EXPECT_EQ(page("/setup/v1/focuser/1/setup").httpStatus, 404);
}

// The status refreshes itself; the form, where a person types, does not.
TEST_F(AlpacaPages, StatusPageRefreshesAndTheRootLeadsToIt) {
    const QString status = QString::fromUtf8(page("/setup").body);
    EXPECT_TRUE(status.contains("<meta http-equiv=\"refresh\" content=\"5\">"));
    EXPECT_TRUE(status.contains("<th>Clients linked</th><td>0</td>"));
    EXPECT_TRUE(status.contains("<a href=\"/setup/v1/focuser/0/setup\">Setup</a>"));
    EXPECT_TRUE(status.contains("name=\"viewport\""));
    EXPECT_FALSE(QString::fromUtf8(page("/setup/v1/focuser/0/setup").body).contains("http-equiv"));
    EXPECT_TRUE(QString::fromUtf8(page("/").body).contains("content=\"0; url=/setup\""));
}

}  // namespace
