// SPDX-License-Identifier: GPL-3.0-or-later
// The program in real windows on an X display of its own, driven by key
// presses and clicks as a person at the desk drives it.

#include "e2e/RealTime.h"
#include "e2e/VirtualDisplay.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int kStartMs = 60000;
constexpr int kBoxMs = 10000;
constexpr int kConnectMs = 20000;
constexpr int kTypingMs = 1000;
// The middle of the hand box's Connect box and step-size box, in pixels
// from the window's corner.
constexpr int kConnectX = (120 + 1935 / 2) / 15;
constexpr int kConnectY = (3240 + 495 / 2) / 15;
constexpr int kStepSizeX = (1200 + 930 / 2) / 15;
constexpr int kStepSizeY = (1680 + 285 / 2) / 15;
// The hand box's Setup button, and the setup dialog's Max Increment box
// and OK button.
constexpr int kSetupX = (240 + 825 / 2) / 15;
constexpr int kSetupY = (5160 + 330 / 2) / 15;
constexpr int kMaxIncX = (2070 + 660 / 2) / 15;
constexpr int kMaxIncY = (1260 + 285 / 2) / 15;
constexpr int kOkX = (4380 + 1200 / 2) / 15;
constexpr int kOkY = (3480 + 375 / 2) / 15;
const QString kSetupTitle = QStringLiteral("ASCOM VARNO DRAVO Stepper Focuser");

class WindowedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VirtualDisplay::available()) GTEST_SKIP() << "needs Xvfb and xdotool";
        ASSERT_TRUE(display.start());
        QFile file(dir.filePath("settings.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RegVer=6.0.0\n");
    }

    void TearDown() override {
        if (driver.state() == QProcess::NotRunning) return;
        driver.terminate();
        EXPECT_TRUE(driver.waitForFinished(kBoxMs));
        EXPECT_EQ(driver.exitCode(), 0) << readOutput().toStdString();
    }

    QString readOutput() { return output += QString::fromLocal8Bit(driver.readAllStandardError()); }

    // The hand box of a quiet start, once the driver serves; empty if it
    // did not come.
    QString waitForQuietStart() {
        QString handBox;
        const bool started = waitFor(
            [&] {
                handBox = display.windowsTitled(kHandBoxTitle).value(0);
                return readOutput().contains("Alpaca server on") && !handBox.isEmpty();
            },
            kStartMs);
        return started ? handBox : QString();
    }

    // Presses Return while a message box is up, until the condition holds.
    bool answerWithReturnUntil(const std::function<bool()>& done, int timeoutMs) {
        return waitFor(
            [&] {
                if (!display.windowsTitled(kMessageTitle).isEmpty()) {
                    display.xdotool({"key", "Return"});
                    ++returnsPressed;
                }
                return done();
            },
            timeoutMs);
    }

    // Where the window is on the screen and how big, in pixels.
    QRect geometry(const QString& window) {
        QHash<QString, int> values;
        for (const QString& line : display.xdotool({"getwindowgeometry", "--shell", window}).split('\n'))
            values.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
        return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
    }

    void clickAt(const QString& window, int x, int y) {
        display.xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "1"});
    }

    VirtualDisplay display;
    QTemporaryDir dir;
    QProcess driver;
    QString output;
    int returnsPressed = 0;
};

// Return alone answers every start-up message, then a refusal of what the
// person typed: each box has the keyboard when it opens.
TEST_F(WindowedProgram, EveryMessageBoxIsAnsweredWithReturn) {
    startDriver(driver, {"--simulate", "--settings", dir.filePath("settings.ini"), "--alpaca-port", "0"},
                display.environment());
    const auto started = [&] {
        return readOutput().contains("Alpaca server on") && display.windowsTitled(kMessageTitle).isEmpty();
    };
    ASSERT_TRUE(answerWithReturnUntil(started, kStartMs)) << readOutput().toStdString();
    EXPECT_GE(returnsPressed, 20);
    const QString handBox = display.windowsTitled(kHandBoxTitle).value(0);
    ASSERT_FALSE(handBox.isEmpty());

    clickAt(handBox, kConnectX, kConnectY);
    // The step-size box takes typing once the controller is connected.
    const auto refused = [&] {
        clickAt(handBox, kStepSizeX, kStepSizeY);
        display.xdotool({"key", "ctrl+a", "0"});
        return waitFor([&] { return !display.windowsTitled(kMessageTitle).isEmpty(); }, kTypingMs);
    };
    ASSERT_TRUE(waitFor(refused, kConnectMs)) << "no refusal of a step size of 0";
    display.xdotool({"mousemove", "0", "0"});
    display.xdotool({"key", "Return"});
    EXPECT_TRUE(waitFor([&] { return display.windowsTitled(kMessageTitle).isEmpty(); }, kBoxMs));
}

// Started as from the desktop's menu, where nobody sees standard error:
// the run's log is in the state folder, the link's exchanges in it too.
TEST_F(WindowedProgram, AMenuStartKeepsItsLogWhereHelpSays) {
    driver.setStandardErrorFile(QProcess::nullDevice());
    const QString logFile =
        startDriver(driver, {"--simulate", "--quiet-start", "--verbose", "--alpaca-port", "0"}, display.environment()) +
        "/state/varno-dravo/varno-dravo.log";
    const auto logged = [&](const QString& text) {
        QFile log(logFile);
        return log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(text);
    };
    ASSERT_TRUE(answerWithReturnUntil([&] { return logged("Alpaca server on"); }, kStartMs));
    const QString handBox = display.windowsTitled(kHandBoxTitle).value(0);
    ASSERT_FALSE(handBox.isEmpty());
    clickAt(handBox, kConnectX, kConnectY);
    EXPECT_TRUE(answerWithReturnUntil([&] { return logged("serial > :CP+"); }, kConnectMs));
    EXPECT_TRUE(logged("serial opened COM2 on /dev/pts/"));
}

// Started quietly, the setup dialog opens centred on the hand box, keeps
// its place through a refused value's message box, and Escape cancels it.
TEST_F(WindowedProgram, TheSetupDialogOpensOverTheHandBoxStaysThereAndEscapeCancelsIt) {
    {
        QFile file(dir.filePath("settings.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RegVer=6.0.0\nLeft=400\nTop=300\n");
    }
    startDriver(driver,
                {"--simulate", "--quiet-start", "--settings", dir.filePath("settings.ini"), "--alpaca-port", "0"},
                display.environment());
    const QString handBox = waitForQuietStart();
    ASSERT_FALSE(handBox.isEmpty()) << readOutput().toStdString();
    EXPECT_TRUE(display.windowsTitled(kMessageTitle).isEmpty()) << "a start-up box despite --quiet-start";

    clickAt(handBox, kSetupX, kSetupY);
    QString setup;
    ASSERT_TRUE(waitFor([&] { return !(setup = display.windowsTitled(kSetupTitle).value(0)).isEmpty(); }, kBoxMs));
    const QRect owner = geometry(handBox), opened = geometry(setup);
    EXPECT_LE(std::abs(opened.center().x() - owner.center().x()), 2) << opened.x() << " over " << owner.x();
    EXPECT_LE(std::abs(opened.center().y() - owner.center().y()), 2) << opened.y() << " over " << owner.y();

    clickAt(setup, kMaxIncX, kMaxIncY);
    display.xdotool({"key", "ctrl+a", "1", "0", "0", "0"});
    clickAt(setup, kOkX, kOkY);
    ASSERT_TRUE(waitFor([&] { return !display.windowsTitled(kMessageTitle).isEmpty(); }, kBoxMs))
        << "no refusal of a Max Increment of 1000";
    display.xdotool({"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return !(setup = display.windowsTitled(kSetupTitle).value(0)).isEmpty(); }, kBoxMs));
    const QRect again = geometry(setup);
    EXPECT_EQ(again.x(), opened.x());
    EXPECT_EQ(again.y(), opened.y());

    display.xdotool({"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return display.windowsTitled(kSetupTitle).isEmpty(); }, kBoxMs))
        << "Escape left the setup dialog open";
}

// Started again from the menu, the driver already running on the file is
// brought forward, un-minimised, rather than nothing visible happening;
// the second start still ends with status 1 and opens no window.
TEST_F(WindowedProgram, ASecondStartBringsTheFirstForward) {
    if (!VirtualDisplay::windowManagerAvailable()) GTEST_SKIP() << "needs openbox and xprop";
    ASSERT_TRUE(display.startWindowManager()) << display.windowManagerOutput().toStdString();
    const QStringList options{
        "--simulate", "--quiet-start", "--settings", dir.filePath("settings.ini"), "--alpaca-port", "0"};
    startDriver(driver, options, display.environment());
    const QString handBox = waitForQuietStart();
    ASSERT_FALSE(handBox.isEmpty()) << readOutput().toStdString();
    const auto state = [&] { return display.windowProperty(handBox, "_NET_WM_STATE"); };
    display.xdotool({"windowminimize", handBox});
    ASSERT_TRUE(waitFor([&] { return state().contains("_NET_WM_STATE_HIDDEN"); }, kBoxMs)) << state().toStdString();

    QProcess second;
    startDriver(second, options, display.environment());
    ASSERT_TRUE(second.waitForFinished(kBoxMs));
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_EQ(second.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("already uses the settings file")) << said.toStdString();
    EXPECT_TRUE(said.contains("varno-dravo: its hand box is brought forward")) << said.toStdString();

    EXPECT_TRUE(waitFor([&] { return !state().contains("_NET_WM_STATE_HIDDEN"); }, kBoxMs)) << state().toStdString();
    const QString active = QString("0x%1").arg(handBox.toULongLong(), 0, 16);
    EXPECT_TRUE(waitFor([&] { return display.rootProperty("_NET_ACTIVE_WINDOW").endsWith(active); }, kBoxMs))
        << display.rootProperty("_NET_ACTIVE_WINDOW").toStdString() << ", not " << active.toStdString();
    EXPECT_EQ(display.windowsTitled(kHandBoxTitle).size(), 1);
}

}  // namespace
