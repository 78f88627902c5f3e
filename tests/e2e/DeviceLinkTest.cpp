// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DriverWindows.h"
#include "app/SimulatorProcess.h"
#include "app/Startup.h"
#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "device/ClientMoves.h"
#include "device/Gate.h"
#include "driver/Focuser.h"
#include "e2e/RealTime.h"
#include "handbox/HandBox.h"
#include "platform/IniProfile.h"
#include "platform/QtDesktop.h"
#include "platform/QtSerialPort.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kConnectMs = 15000;  // the connection alone waits about 5 s on real time

// The driver on real time against the simulator program.
struct RealDriver {
    explicit RealDriver(const QStringList& simulatorArguments)
        : profile(dir.filePath("settings.ini")),
          devicePath(simulator.start(simulatorArguments, binDir() + "/sim/varno-dravo-sim")),
          serial([this](int) { return devicePath; }), gate(runtime, serial),
          ctx(runtime, profile, serial, desktop, gate), moves(ctx), windows(ctx) {
        profile.writeValue(kDriverId, "RegVer", "6.0.0");
        Main(ctx, windows, true);
        windows.handBox->ManualConnect.toggle();
    }
    ~RealDriver() { windows.handBox->Form_Unload(); }
    QString storedFile() {
        QFile file(dir.filePath("settings.ini"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir dir;
    IniProfile profile;
    SimulatorProcess simulator;
    QString devicePath;
    QtSerialPort serial;
    RecordingRuntime runtime;
    QtDesktop desktop;
    Gate gate;
    DriverContext ctx;
    ClientMoves moves;
    DriverWindows windows;
};

TEST(DeviceLink, ConnectsToEachControllerKind) {
    for (const char* model : {"dravo2", "plain"}) {
        RealDriver d({"--model", model, "--position", "1234", "--speed", "20"});
        frmHandBoxT& hb = *d.windows.handBox;
        ASSERT_TRUE(waitFor([&] { return d.serial.connected(); }, kConnectMs)) << model;
        EXPECT_EQ(hb.ManualConnect.value(), 1);
        EXPECT_EQ(d.ctx.state.g_lPosition, 1234) << model;
        EXPECT_TRUE(d.storedFile().contains("Position=1234")) << model;
        EXPECT_TRUE(d.ctx.state.g_bCanTemp);
        const bool dravo2 = QString(model) == "dravo2";
        EXPECT_EQ(hb.cmdPositions.enabled(), dravo2) << model;
        EXPECT_EQ(hb.cmdPositions.caption(), dravo2 ? "Position->" : "No Dravo2 ") << model;
        EXPECT_FALSE(d.runtime.messages.join('|').contains("did not respond")) << model;
    }
}

// A person widens the hand box, saves the position in slot 2, and recalls
// it after the focuser has been elsewhere.
TEST(DeviceLink, StoredPositionIsSavedAndRecalled) {
    RealDriver d({"--model", "dravo2", "--position", "1000", "--speed", "100"});
    frmHandBoxT& hb = *d.windows.handBox;
    ASSERT_TRUE(waitFor([&] { return d.serial.connected(); }, kConnectMs));
    hb.cmdPositions.click();
    EXPECT_EQ(hb.place().width, 7710);
    hb.SavePosition2.click();
    EXPECT_EQ(hb.Position2.text(), "+001000");

    d.simulator.control("position 3000");
    ASSERT_TRUE(waitFor([&] { return hb.PositionTF.caption() == "3000"; }, 5000));
    hb.GotoPosition2.click();
    EXPECT_TRUE(waitFor([&] { return hb.PositionTF.caption() == "1000"; }, 10000))
        << hb.PositionTF.caption().toStdString();
    EXPECT_EQ(d.ctx.state.g_lPosition, 1000);
}

TEST(DeviceLink, ControllerThatStopsAnsweringIsDropped) {
    RealDriver d({"--model", "dravo2"});
    ASSERT_TRUE(waitFor([&] { return d.serial.connected(); }, kConnectMs));
    d.simulator.control("mute");
    ASSERT_TRUE(waitFor([&] { return !d.serial.connected(); }, kConnectMs));
    const QString messages = d.runtime.messages.join('|');
    EXPECT_TRUE(
        messages.contains("VARNO DRAVO did not respond to read temp1 command on Comm Port = 2 "
                          "will retry 5 times, retry count = 1"))
        << messages.toStdString();
    EXPECT_TRUE(
        messages.contains("VARNO DRAVO did not respond to read temp2 command on Comm Port = 2 "
                          "Disconnecting"))
        << messages.toStdString();
    EXPECT_EQ(d.windows.handBox->ManualConnect.value(), 0);
    EXPECT_TRUE(d.windows.handBox->ManualConnect.enabled());
}

// A USB adapter's burst of noise, or of garbled replies, a second long,
// while the poll loop reads and while a client's move runs: retries, and
// the link stays.
TEST(DeviceLink, ASecondOfNoiseOrGarbleOnTheLineCostsRetriesNotTheLink) {
    for (const QByteArray burst : {"noise 1000", "garbage 1000"}) {
        RealDriver d({"--model", "dravo2", "--speed", "20"});
        ASSERT_TRUE(waitFor([&] { return d.serial.connected(); }, kConnectMs)) << burst.constData();
        Focuser client(d.ctx);
        client.setLink(true);
        d.simulator.control(burst);
        d.ctx.state.g_iPollCount = 99;  // the next tick reads, inside the burst
        waitFor([] { return false; }, 4000);
        EXPECT_TRUE(d.serial.connected()) << burst.constData() << " at rest";
        EXPECT_TRUE(d.runtime.messages.join('|').contains("did not respond")) << burst.constData() << ": not noticed";

        // The move runs inside one poll tick, which lets timers run between
        // its exchanges: the burst starts from there.
        const qint32 start = d.ctx.state.g_lPosition;
        bool movingAtBurst = false;
        client.Move(800);
        QTimer::singleShot(300, [&] {
            movingAtBurst = client.IsMoving();
            d.simulator.control(burst);
        });
        EXPECT_TRUE(waitFor([&] { return !client.IsMoving(); }, 20'000)) << burst.constData();
        EXPECT_TRUE(movingAtBurst) << burst.constData() << ": the burst came after the move";
        EXPECT_TRUE(d.serial.connected()) << burst.constData() << ": " << qPrintable(d.runtime.messages.join('\n'));
        EXPECT_FALSE(d.runtime.messages.join('|').contains("Disconnecting")) << burst.constData();
        EXPECT_EQ(d.ctx.state.g_lPosition, start + 800) << burst.constData();
    }
}

}  // namespace
