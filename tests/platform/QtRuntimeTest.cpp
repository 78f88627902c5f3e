// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/QtRuntime.h"

#include "StderrCapture.h"
#include "support/QtPrinters.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "windowed/QtWindowSystem.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// Serves events for about ms milliseconds, as the main loop would.
void serve(QtRuntime& runtime, int ms) {
    const qint64 end = runtime.nowMs() + ms;
    while (runtime.nowMs() < end) {
        runtime.processEvents();
        runtime.serveClients(1, {}, -1);
    }
}

// A client connected to a listener on this computer, and the server's end.
struct Connection {
    QTcpServer listener;
    QTcpSocket client;
    QTcpSocket* served = nullptr;
    void open() {
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
        client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        ASSERT_TRUE(client.waitForConnected(1000));
        ASSERT_TRUE(listener.waitForNewConnection(1000));
        served = listener.nextPendingConnection();
    }
    // The server's end as the client input of a wait.
    Runtime::ClientInput input() const {
        return [this](std::vector<int>& fds) { fds.push_back(int(served->socketDescriptor())); };
    }
};

struct TimerFixture : testing::Test {
    QtRuntime runtime;
    ui::Form form{"frmTest", "Test", {0, 0, 1000, 1000}};
    ui::Timer* timer = new ui::Timer(form, "tmrPoll", 10);
    int ticks = 0;
    void SetUp() override {
        timer->onTimer = [this] { ++ticks; };
        runtime.attachTimer(*timer);
    }
    void TearDown() override { delete timer; }
};

TEST_F(TimerFixture, TicksOnlyWhileEnabled) {
    serve(runtime, 60);
    EXPECT_EQ(ticks, 0);

    timer->setEnabled(true);
    serve(runtime, 200);
    EXPECT_GE(ticks, 5);

    timer->setEnabled(false);
    const int stoppedAt = ticks;
    serve(runtime, 60);
    EXPECT_EQ(ticks, stoppedAt);

    timer->setEnabled(true);
    serve(runtime, 60);
    EXPECT_GT(ticks, stoppedAt);
}

TEST_F(TimerFixture, FollowsANewInterval) {
    timer->setInterval(80);
    timer->setEnabled(true);
    serve(runtime, 60);
    EXPECT_EQ(ticks, 0);
    serve(runtime, 80);
    EXPECT_GE(ticks, 1);
}

TEST_F(TimerFixture, StopsWhenDetachedOrDestroyed) {
    timer->setEnabled(true);
    runtime.detachTimer(*timer);
    serve(runtime, 60);
    EXPECT_EQ(ticks, 0);

    runtime.attachTimer(*timer);
    delete timer;
    timer = nullptr;
    serve(runtime, 60);  // nothing left to drive, nothing to crash
    EXPECT_EQ(ticks, 0);
}

TEST(QtRuntime, OwnTimerTicksUntilStopped) {
    QtRuntime runtime;
    int ticks = 0;
    const int id = runtime.startTimer(10, [&] { ++ticks; });
    serve(runtime, 100);
    EXPECT_GE(ticks, 3);
    runtime.stopTimer(id);
    const int stoppedAt = ticks;
    serve(runtime, 50);
    EXPECT_EQ(ticks, stoppedAt);
}

TEST(QtRuntime, PostedWorkRunsLaterInOrder) {
    QtRuntime runtime;
    QStringList done;
    runtime.post([&] { done << "first"; });
    runtime.post([&] { done << "second"; });
    EXPECT_TRUE(done.isEmpty());
    runtime.processEvents();
    EXPECT_EQ(done, (QStringList{"first", "second"}));
}

TEST(QtRuntime, HeadlessMessageBoxIsOneLineOnStandardError) {
    QtRuntime runtime;
    StderrCapture err;
    runtime.messageBox("VARNO DRAVO Init 2", MessageKind::Trail);
    runtime.messageBox("COM2 will retry 5 times\nretry count = 1", MessageKind::Warning);
    EXPECT_EQ(err.text(), "message: VARNO DRAVO Init 2\nmessage: COM2 will retry 5 times retry count = 1\n");
}

// INDI mode: nobody may be at the desk, so no box waits for an answer,
// display or not; the text reaches the clients and standard error.
TEST(QtRuntime, BoxesThatGoToClientsReturnAtOnceWithTheirText) {
    QtWindowSystem display;
    QtRuntime runtime(&display);
    runtime.setBoxesGoToClients(true);
    std::vector<std::pair<QString, MessageKind>> told;
    const Subscription listening =
        runtime.addMessageListener([&](const QString& text, MessageKind kind) { told.emplace_back(text, kind); });
    StderrCapture err;
    QElapsedTimer clock;
    clock.start();
    runtime.messageBox("Link failed", MessageKind::Error);
    runtime.warningBox("VARNO_DRAVO", "No browser");
    EXPECT_TRUE(runtime.confirmBox("2 clients linked. Close?"));
    EXPECT_LT(clock.elapsed(), 1000);
    const std::vector<std::pair<QString, MessageKind>> expected{
        {"Link failed", MessageKind::Error},
        {"No browser", MessageKind::Warning},
        {"2 clients linked. Close?", MessageKind::Info},
    };
    EXPECT_EQ(told, expected);
    EXPECT_EQ(err.text(), "message: Link failed\nmessage: No browser\nmessage: 2 clients linked. Close?\n");
}

TEST(QtRuntime, OffscreenPlatformIsHeadless) {
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    QtWindowSystem display;
    EXPECT_TRUE(QtRuntime(&display).headless());
    EXPECT_TRUE(QtRuntime().headless());
}

TEST(QtRuntime, ShowModalServesEventsUntilTheFormIsHidden) {
    QtRuntime runtime;
    ui::Form form("frmSetup", "Setup", {0, 0, 1000, 1000});
    QStringList seen;
    runtime.onModal = [&](ui::Form& f, bool modal) {
        seen << QString("%1 %2 %3").arg(f.name()).arg(modal).arg(f.visible());
    };
    runtime.post([&] { seen << "served"; });
    runtime.post([&] { form.setVisible(false); });
    runtime.showModal(form);
    EXPECT_EQ(seen, (QStringList{"frmSetup 1 1", "served", "frmSetup 0 0"}));
}

TEST(QtRuntime, ShowModalEndsWhenTheFormIsDestroyed) {
    QtRuntime runtime;
    auto* form = new ui::Form("frmSetup", "Setup", {0, 0, 1000, 1000});
    int modalCalls = 0;
    runtime.onModal = [&](ui::Form&, bool) { ++modalCalls; };
    runtime.post([form] { delete form; });
    runtime.showModal(*form);
    EXPECT_EQ(modalCalls, 1);
}

TEST(QtRuntime, ClockIsMonotonicMilliseconds) {
    QtRuntime runtime;
    const qint64 before = runtime.nowMs();
    runtime.serveClients(20, {}, -1);
    EXPECT_GE(runtime.nowMs() - before, 20);
}

// A wait for the controller answers a client as its request arrives, and
// nothing else: the poll timer and posted work wait for the event loop.
TEST_F(TimerFixture, ServingClientsAnswersTheirInputAndHoldsTimersAndPostedWork) {
    Connection c;
    ASSERT_NO_FATAL_FAILURE(c.open());
    QByteArray received;
    QObject::connect(c.served, &QTcpSocket::readyRead, [&] { received += c.served->readAll(); });
    bool posted = false;
    runtime.post([&] { posted = true; });
    timer->setEnabled(true);
    c.client.write("GET");
    ASSERT_TRUE(c.client.waitForBytesWritten(1000));

    const qint64 start = runtime.nowMs();
    runtime.serveClients(100, c.input(), -1);
    EXPECT_GE(runtime.nowMs() - start, 100);
    EXPECT_EQ(received, "GET");
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(posted);

    runtime.processEvents();
    EXPECT_TRUE(posted);
    EXPECT_GE(ticks, 1);
}

// A client that sends its next request as soon as it has its answer: the
// request comes in while the pass that answered the first one still runs,
// and is served at once, not when the wait ends.
TEST(QtRuntime, ServingClientsAnswersInputThatCameDuringThePassBefore) {
    QtRuntime runtime;
    Connection c;
    ASSERT_NO_FATAL_FAILURE(c.open());
    QElapsedTimer clock;
    QByteArray received;
    qint64 secondAtMs = -1;
    QObject::connect(c.served, &QTcpSocket::readyRead, [&] {
        received += c.served->readAll();
        if (received == "first") {
            c.client.write("second");
            c.client.flush();
        }
        if (received.endsWith("second")) secondAtMs = clock.elapsed();
    });
    c.client.write("first");
    ASSERT_TRUE(c.client.waitForBytesWritten(1000));

    clock.start();
    runtime.serveClients(2000, c.input(), -1);
    EXPECT_EQ(received, "firstsecond");
    EXPECT_GE(secondAtMs, 0);
    EXPECT_LT(secondAtMs, 1000);
}

// Input that Qt leaves unread is left to the event loop: the wait does not
// spin on it.
TEST(QtRuntime, ServingClientsDoesNotSpinOnInputNobodyReads) {
    struct Case {
        const char* what;
        bool hangUp;  // else: a character nobody reads
    };
    for (const Case& c : {Case{"a pipe Qt does not watch", false}, Case{"a pipe whose writer hung up", true}}) {
        QtRuntime runtime;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        if (c.hangUp)
            ::close(fds[1]);
        else
            ASSERT_EQ(::write(fds[1], "x", 1), 1);
        const std::clock_t before = std::clock();
        runtime.serveClients(
            300, [&](std::vector<int>& clients) { clients.push_back(fds[0]); }, -1);
        const double cpuMs = 1000.0 * double(std::clock() - before) / CLOCKS_PER_SEC;
        EXPECT_LT(cpuMs, 100) << c.what;
        ::close(fds[0]);
        if (!c.hangUp) ::close(fds[1]);
    }
}

TEST(QtRuntime, ServingClientsEndsWhenItsOwnDescriptorHasInput) {
    QtRuntime runtime;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    const qint64 start = runtime.nowMs();
    runtime.serveClients(2000, {}, fds[0]);
    EXPECT_LT(runtime.nowMs() - start, 500);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(QtRuntime, TwipsPerPixelFollowsTheScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    QtWindowSystem display;
    const QtRuntime runtime(&display);
    EXPECT_DOUBLE_EQ(runtime.twipsPerPixel(), 1440.0 / screen->logicalDotsPerInch());
    const QRect area = screen->availableGeometry();
    EXPECT_EQ(runtime.screenArea().width, int(area.width() * runtime.twipsPerPixel()));
    // Headless: 96 dots per inch, and no screen.
    EXPECT_DOUBLE_EQ(QtRuntime().twipsPerPixel(), 15);
    EXPECT_EQ(QtRuntime().screenArea().width, 0);
}

}  // namespace
