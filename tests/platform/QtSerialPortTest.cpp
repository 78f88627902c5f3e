// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtSerialPort.h"

#include "PseudoTerminal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include <poll.h>

namespace {

QtSerialPort::PathResolver to(const QString& path) {
    return [path](int) { return path; };
}

std::string serialErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const SerialError& e) {
        return e.what();
    }
    return "no SerialError";
}

class PtyPort : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        devicePath = pty.linkIn(dir.path());
        ASSERT_FALSE(devicePath.isEmpty());
        port.setPortNumber(2);
        port.setSpeed(9600);
        port.setReceiveTimeout(1);
        port.setConnected(true);
        ASSERT_TRUE(port.connected());
    }
    QTemporaryDir dir;
    PseudoTerminal pty;
    QString devicePath;
    QtSerialPort port{[this](int) { return devicePath; }};
};

TEST(QtSerialPort, OpeningWhatIsNoUsableDeviceFailsNamingItAndWhy) {
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain-file"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    PseudoTerminal pty;
    ASSERT_TRUE(pty.ok());
    const QString busy = pty.linkIn(dir.path());
    QtSerialPort holder(to(busy));
    holder.setConnected(true);

    struct Case {
        QString path;
        const char* reason;
        const char* hint;  // what a person can do about it
    } const cases[] = {
        {dir.filePath("ttyMissing"), "missing", "[Ports] COM7=/dev/serial/by-id/"},
        {busy, "busy", "dialout"},
        {plain.fileName(), "cannot be opened", ""},
        // It opens as a terminal, but a new one, with nothing behind it.
        {"/dev/ptmx", "/dev/ptmx is the pseudo-terminal multiplexer, not a serial line", ""},
    };
    for (const Case& c : cases) {
        QtSerialPort port(to(c.path));
        port.setPortNumber(7);
        const std::string message = serialErrorOf([&] { port.setConnected(true); });
        EXPECT_NE(message.find(c.path.toStdString()), std::string::npos) << message;
        EXPECT_NE(message.find("COM7"), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find(c.hint), std::string::npos) << message;
        EXPECT_FALSE(port.connected());
    }
}

TEST(QtSerialPort, OperationsOnAClosedPortThrow) {
    QtSerialPort port(to("/dev/ttyNoSuchAdapter"));
    EXPECT_THROW(port.transmit("x"), SerialError);
    EXPECT_THROW(port.receiveCounted(1), SerialError);
    EXPECT_NO_THROW(port.clearBuffers());
}

TEST_F(PtyPort, TransmitsBytesAsTheyAre) {
    const QByteArray command(":F1234#\0\r\n", 10);
    port.transmit(command);
    EXPECT_EQ(pty.read(command.size()), command);
}

TEST_F(PtyPort, ReceivesExactlyTheCountAndKeepsTheRest) {
    pty.write("P0001234#");
    EXPECT_EQ(port.receiveCounted(8), "P0001234");
    EXPECT_EQ(port.receiveCounted(1), "#");
}

TEST_F(PtyPort, ShortReplyTimesOutAfterTheReceiveTimeoutAndStaysBuffered) {
    pty.write("ab");
    QElapsedTimer clock;
    clock.start();
    const std::string message = serialErrorOf([&] { port.receiveCounted(3); });
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_LT(clock.elapsed(), 1800);
    EXPECT_NE(message.find(devicePath.toStdString()), std::string::npos) << message;
    pty.write("c");
    EXPECT_EQ(port.receiveCounted(3), "abc");
}

// A receive waits through the wait hook: first for as long as the command
// and the reply take on the line, without waking for characters; a late
// reply then wakes it once as it begins, not once per character.
TEST_F(PtyPort, WaitsThroughTheHookWakingWhenALateReplyBegins) {
    std::vector<std::pair<int, int>> waits;  // ms, descriptor woken for
    port.setWaitHook([&](int ms, int wakeOn) {
        waits.emplace_back(ms, wakeOn);
        pollfd p{wakeOn, POLLIN, 0};
        ::poll(&p, 1, ms);
    });
    std::thread controller([this] {
        QThread::msleep(100);
        pty.write("+00");
        QThread::msleep(20);
        pty.write("1234");
    });
    port.transmit(":RP");
    const QByteArray reply = port.receiveCounted(7);
    controller.join();
    EXPECT_EQ(reply, "+001234");
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(waits.front(), std::make_pair(11, -1)) << "10 characters at 9600 baud";
    EXPECT_NE(waits.at(1).second, -1) << "a late reply wakes the wait";
    EXPECT_LE(waits.size(), 5u);
}

TEST_F(PtyPort, ClearBuffersDiscardsUnreadInput) {
    pty.write("xyz");
    EXPECT_EQ(port.receiveCounted(1), "x");  // "yz" now waits in the port's own buffer
    pty.write("pq");
    QThread::msleep(50);  // let "pq" reach the device's queue
    port.clearBuffers();
    pty.write("ok");
    EXPECT_EQ(port.receiveCounted(2), "ok");
}

TEST_F(PtyPort, ClosingAndReopening) {
    port.setConnected(false);
    EXPECT_FALSE(port.connected());
    EXPECT_THROW(port.transmit("x"), SerialError);
    port.setConnected(true);
    port.transmit("again");
    EXPECT_EQ(pty.read(5), "again");
}

// The port map changed while the port was open (a client set another
// device for it): opening it again opens the new device.
TEST_F(PtyPort, OpeningAnOpenPortAgainFollowsTheDeviceItsNumberLeadsToNow) {
    port.setConnected(true);
    port.transmit("same");
    EXPECT_EQ(pty.read(4), "same");

    QTemporaryDir otherDir;
    PseudoTerminal other;
    ASSERT_TRUE(other.ok());
    devicePath = other.linkIn(otherDir.path());
    port.setConnected(true);
    port.transmit("moved");
    EXPECT_EQ(other.read(5), "moved");
    EXPECT_EQ(pty.read(1, 100), "") << "the device first opened is let go";
}

// A vanished device leaves the port lost: every exchange fails, as with a
// controller that stopped answering, until the driver closes the port.
TEST_F(PtyPort, VanishedDeviceFailsEveryExchangeUntilThePortIsClosed) {
    pty.closeMaster();
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(port.receiveCounted(1), SerialError);
    EXPECT_LT(clock.elapsed(), 1800);
    EXPECT_TRUE(port.connected());
    EXPECT_THROW(port.transmit("x"), SerialError);
    EXPECT_NO_THROW(port.clearBuffers());
    port.setConnected(false);
    EXPECT_FALSE(port.connected());
}

TEST_F(PtyPort, VanishedDeviceFailsTheNextTransmit) {
    pty.closeMaster();
    EXPECT_THROW(port.transmit(":RP#"), SerialError);
    EXPECT_TRUE(port.connected());
}

TEST_F(PtyPort, VanishedDeviceIsNoticedWhileEventsRunWithoutClosingThePort) {
    pty.closeMaster();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300) QCoreApplication::processEvents();
    EXPECT_TRUE(port.connected());
    try {
        port.receiveCounted(1);
        FAIL() << "a lost port answered";
    } catch (const SerialError& e) {
        EXPECT_TRUE(QString(e.what()).contains("was lost")) << e.what();
    }
}

}  // namespace
