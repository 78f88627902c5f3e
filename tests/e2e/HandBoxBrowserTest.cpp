// SPDX-License-Identifier: GPL-3.0-or-later
// The hand box page in a real browser: a headless Chromium loads /handbox
// from the program, which runs on the simulator program with its command
// trace; the test clicks, holds and touches as a person would (DevTools
// input events) and reads the simulator's command stream and the page:
// the drawn windows, at desktop width and on a phone, and the state line
// above them.

#include "e2e/Chromium.h"
#include "e2e/RealTime.h"
#include "e2e/SimulatorProgram.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kStartMs = 20000;    // the program or the browser starting, real time
constexpr int kCommandMs = 10000;  // one DevTools command
constexpr int kPageMs = 15000;     // a page loaded and drawn
constexpr int kConnectMs = 20000;  // Connect ticked to the move buttons live
constexpr int kFollowMs = 3000;    // a change reaching the page, or the motor coming to rest
constexpr int kStillMs = 300;      // a motor not moving this long is at rest
constexpr int kSettleMs = 8000;    // the motor at rest to the state line's Linked: its last position read and 2 s

QStringList moves(const QStringList& commands) {
    return commands.filter(QRegularExpression("^:F[01]\\d{4}#$"));
}

class HandBoxBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        const QString program = findChromium();
        if (program.isEmpty())
            GTEST_SKIP() << "no chromium or chromium-browser on PATH (scripts/install-deps.sh installs chromium)";
        ASSERT_NO_FATAL_FAILURE(startDriver());
        const QString failure = browser.start(program, kStartMs);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << browser.logTail().toStdString();
    }

    void TearDown() override {
        browser.stop();
        if (driver.state() == QProcess::NotRunning) return;
        driver.terminate();
        const bool finished = driver.waitForFinished(kStartMs);
        if (!finished) driver.kill();
        ASSERT_TRUE(finished) << QString::fromLocal8Bit(driver.readAllStandardError()).toStdString();
    }

    void startDriver() {
        const QString device = simulator.start({"--model", "dravo2", "--trace"});
        ASSERT_FALSE(device.isEmpty()) << "the simulator did not start";
        {
            QFile file(dir.filePath("settings.ini"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("RegVer=6.0.0\nCOM PortF=2\n" + extraSettings + "\n[Ports]\nCOM2=" + device.toLocal8Bit() +
                       "\n");
        }
        ::startDriver(driver, {"--headless", "--settings", dir.filePath("settings.ini"), "--alpaca-port", "0"});
        static const QRegularExpression serving("hand box page on (http://127\\.0\\.0\\.1:\\d+/handbox)");
        const QRegularExpressionMatch match = waitForError(driver, serving, said, kStartMs);
        ASSERT_TRUE(match.hasMatch()) << "the program serves no hand box page\n" << said.toStdString();
        pageUrl = match.captured(1);
    }

    // A fresh page on /handbox, drawn: its DevTools session.
    QString openPage() {
        const CdpReply target = browser.call("Target.createTarget", {{"url", "about:blank"}}, {}, kCommandMs);
        EXPECT_TRUE(target.ok()) << target.error.toStdString();
        const CdpReply attached = browser.call(
            "Target.attachToTarget", {{"targetId", target.result["targetId"]}, {"flatten", true}}, {}, kCommandMs);
        EXPECT_TRUE(attached.ok()) << attached.error.toStdString();
        const QString session = attached.result["sessionId"].toString();
        targets[session] = target.result["targetId"].toString();
        browser.call("Page.enable", {}, session, kCommandMs);
        showAt(session, kDesktop);
        browser.call("Page.navigate", {{"url", pageUrl}}, session, kCommandMs);
        EXPECT_TRUE(waitUntil(session, "!!document.getElementById('frmHandBoxT.cmdOut')", kPageMs))
            << "the page drew no hand box";
        return session;
    }

    struct Screen {
        const char* name;
        int width;
        int height;
        bool mobile;
    };
    static constexpr Screen kDesktop{"desktop", 1280, 1000, false};
    static constexpr Screen kPhone{"phone", 390, 844, true};

    void showAt(const QString& session, const Screen& screen) {
        const CdpReply reply = browser.call(
            "Emulation.setDeviceMetricsOverride",
            {{"width", screen.width}, {"height", screen.height}, {"deviceScaleFactor", 1}, {"mobile", screen.mobile}},
            session, kCommandMs);
        EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    }

    void closePage(const QString& session) {
        const CdpReply closed = browser.call("Target.closeTarget", {{"targetId", targets[session]}}, {}, kCommandMs);
        EXPECT_TRUE(closed.ok()) << closed.error.toStdString();
    }

    QJsonValue evaluate(const QString& session, const QString& script) {
        const CdpReply reply =
            browser.call("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}}, session, kCommandMs);
        EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
        return reply.result["result"].toObject()["value"];
    }

    bool waitUntil(const QString& session, const QString& script, int timeoutMs) {
        return waitFor([&] { return evaluate(session, script).toBool(); }, timeoutMs);
    }

    // An Alpaca call of a client, made from the page to the server that
    // serves it: the answer's Value, or its error's number and message.
    QJsonObject alpaca(const QString& session, const QString& verb, const QString& member, const QString& form = {}) {
        const QString clientForm = (form.isEmpty() ? "" : form + "&") + "ClientID=7";
        const QString url = "/api/v1/focuser/0/" + member + (verb == "GET" ? "?" + clientForm : QString());
        const QString options =
            verb == "GET" ? "{}" : "{method: 'PUT', body: new URLSearchParams('" + clientForm + "')}";
        const CdpReply reply =
            browser.call("Runtime.evaluate",
                         {{"expression", "fetch('" + url + "', " + options + ").then(r => r.json())"},
                          {"awaitPromise", true},
                          {"returnByValue", true}},
                         session, kCommandMs);
        EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
        return reply.result["result"].toObject()["value"].toObject();
    }

    QString stateLine(const QString& session) {
        return evaluate(session, "document.getElementById('state').textContent").toString();
    }

    // From now on the page keeps every state line it shows, in
    // window.lines, as "class: text".
    void keepStateLines(const QString& session) {
        evaluate(session,
                 "window.lines = []; { const line = document.getElementById('state');"
                 "  new MutationObserver(() => lines.push(line.className + ': ' + line.textContent))"
                 "    .observe(line, {subtree: true, childList: true, characterData: true, attributes: true}); }"
                 " true");
    }

    QStringList stateLines(const QString& session) {
        QStringList lines;
        for (const QJsonValue& line : evaluate(session, "window.lines").toArray()) lines << line.toString();
        return lines;
    }

    // Waits until a line of the kind has been shown since keepStateLines.
    bool shownLine(const QString& session, const QString& kind, int timeoutMs) {
        return waitUntil(session, "window.lines.some(l => l.startsWith('" + kind + ":'))", timeoutMs);
    }

    // Opens the stored positions and the compensation panel.
    void widen(const QString& session) {
        press(session, "cmdPositions", 50);
        ASSERT_TRUE(
            waitUntil(session, "document.getElementById('frmHandBoxT.Label6')?.style.display === ''", kFollowMs))
            << "the hand box did not widen";
        // The page may scale the window to its new width a frame later: a
        // control's place is read for a click only once it keeps still.
        QJsonArray before;
        EXPECT_TRUE(waitFor(
            [&] {
                const QJsonArray now = box(session, "cmdTraffic");
                return std::exchange(before, now) == now;
            },
            kFollowMs))
            << "the widened window did not settle";
    }

    // A control's box on the screen: left, top, width, height.
    QJsonArray box(const QString& session, const QString& name) {
        return evaluate(session, "(() => { const r = document.getElementById('frmHandBoxT." + name +
                                     "').getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
            .toArray();
    }

    QString control(const QString& session, const QString& name, const QString& property) {
        return evaluate(session, "String(document.getElementById('frmHandBoxT." + name + "')?." + property + ")")
            .toString();
    }

    // The middle of a control on the screen, for a mouse or a finger.
    QPointF centre(const QString& session, const QString& name) {
        const QJsonArray xy =
            evaluate(session, "(() => { const r = document.getElementById('frmHandBoxT." + name +
                                  "').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
                .toArray();
        return {xy[0].toDouble(), xy[1].toDouble()};
    }

    void mouse(const QString& session, const char* type, QPointF at) {
        const CdpReply reply = browser.call(
            "Input.dispatchMouseEvent",
            {{"type", type}, {"x", at.x()}, {"y", at.y()}, {"button", "left"}, {"buttons", 1}, {"clickCount", 1}},
            session, kCommandMs);
        EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    }

    void touch(const QString& session, const char* type, QPointF at) {
        const QJsonArray points =
            QString(type) == "touchEnd" ? QJsonArray{} : QJsonArray{QJsonObject{{"x", at.x()}, {"y", at.y()}}};
        const CdpReply reply =
            browser.call("Input.dispatchTouchEvent", {{"type", type}, {"touchPoints", points}}, session, kCommandMs);
        EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
    }

    // Holds the mouse down on a control for ms, as a person clicks or holds.
    void press(const QString& session, const QString& name, int ms) {
        const QPointF at = centre(session, name);
        mouse(session, "mouseMoved", at);
        mouse(session, "mousePressed", at);
        waitFor([] { return false; }, ms);
        mouse(session, "mouseReleased", at);
    }

    // Ticks Connect and waits until the move buttons are live and the
    // connection has ended: the position shown is then the controller's.
    void connect(const QString& session) {
        press(session, "ManualConnect", 50);
        ASSERT_TRUE(waitUntil(session, "!document.getElementById('frmHandBoxT.cmdOut').disabled", kConnectMs))
            << "the link did not come up; the page says: "
            << evaluate(session, "document.getElementById('status').textContent").toString().toStdString() << "\n"
            << (said += QString::fromLocal8Bit(driver.readAllStandardError())).toStdString();
        ASSERT_TRUE(
            waitUntil(session, "document.querySelector('#frmHandBoxT\\\\.ManualConnect input').checked", kFollowMs));
        ASSERT_TRUE(waitFor(
            [&] {
                const auto status = simulator.status();
                return status && control(session, "PositionTF", "textContent") == QString::number(status->position);
            },
            kConnectMs))
            << "the page shows no position of the controller";
    }

    // The motor stopped and stays still: continuous moves leave short
    // pauses between them.
    bool atRest() {
        std::optional<SimulatorProgram::Status> before;
        return waitFor(
            [&] {
                const auto now = simulator.status();
                const bool still =
                    before && now && !before->moving && !now->moving && before->position == now->position;
                before = now;
                if (!still) waitFor([] { return false; }, kStillMs);
                return still;
            },
            kFollowMs);
    }

    // Once the motor is at rest, the page shows where it is.
    void expectPageShowsThePosition(const QString& session) {
        ASSERT_TRUE(atRest());
        const qint32 position = simulator.status()->position;
        EXPECT_TRUE(waitFor([&] { return control(session, "PositionTF", "textContent") == QString::number(position); },
                            kFollowMs))
            << "shown " << control(session, "PositionTF", "textContent").toStdString() << ", at " << position;
    }

    // Root settings beside the port's, before the driver starts.
    QByteArray extraSettings;
    QTemporaryDir dir;
    SimulatorProgram simulator;
    QProcess driver;
    QString said;
    QString pageUrl;
    Chromium browser;
    QHash<QString, QString> targets;
};

TEST_F(HandBoxBrowser, ConnectOutAndAHeldCOutMoveTheFocuserAndThePageShowsWhereItIs) {
    const QString page = openPage();
    ASSERT_NO_FATAL_FAILURE(connect(page));
    const QString step = control(page, "ManStepSize", "value");
    ASSERT_EQ(step, "5");
    simulator.takeCommands();

    // Out held until the controller has its step: a press shorter than two
    // poll ticks moves nothing, and a loaded machine runs fewer ticks in a
    // fixed time. Out moves once a press, however long it is held.
    const QPointF out = centre(page, "cmdOut");
    mouse(page, "mouseMoved", out);
    mouse(page, "mousePressed", out);
    QStringList sent;
    waitFor(
        [&] {
            sent += simulator.takeCommands();
            return !moves(sent).isEmpty();
        },
        kFollowMs);
    mouse(page, "mouseReleased", out);
    ASSERT_TRUE(atRest());
    waitFor([] { return false; }, 300);
    sent += simulator.takeCommands();
    EXPECT_EQ(moves(sent), QStringList{":F10005#"});
    ASSERT_NO_FATAL_FAILURE(expectPageShowsThePosition(page));

    // A finger on COut for a second.
    const QPointF cout = centre(page, "ContOut");
    touch(page, "touchStart", cout);
    waitFor([] { return false; }, 1000);
    touch(page, "touchEnd", cout);
    ASSERT_TRUE(atRest());
    const QStringList whileHeld = moves(simulator.takeCommands());
    EXPECT_GE(whileHeld.size(), 3) << whileHeld.join(' ').toStdString();
    EXPECT_EQ(whileHeld.filter(":F1").size(), whileHeld.size()) << whileHeld.join(' ').toStdString();
    waitFor([] { return false; }, 1000);
    EXPECT_TRUE(moves(simulator.takeCommands()).isEmpty()) << "the motor went on after the finger left";
    ASSERT_NO_FATAL_FAILURE(expectPageShowsThePosition(page));
}

TEST_F(HandBoxBrowser, ClosingThePageWhileHoldingCOutStopsTheMotor) {
    const QString page = openPage();
    ASSERT_NO_FATAL_FAILURE(connect(page));
    const QPointF cout = centre(page, "ContOut");
    mouse(page, "mouseMoved", cout);
    mouse(page, "mousePressed", cout);
    ASSERT_TRUE(waitFor([&] { return simulator.status().value_or(SimulatorProgram::Status{}).moving; }, kFollowMs));
    waitFor([] { return false; }, 500);
    closePage(page);
    ASSERT_TRUE(atRest()) << "the motor runs on after its page closed";
    simulator.takeCommands();
    const qint32 stopped = simulator.status()->position;
    waitFor([] { return false; }, 1000);
    EXPECT_TRUE(moves(simulator.takeCommands()).isEmpty());
    EXPECT_EQ(simulator.status()->position, stopped);
}

TEST_F(HandBoxBrowser, TwoPagesStayInStepAndBothShowTheDriversNotices) {
    const QString first = openPage(), second = openPage();
    ASSERT_NO_FATAL_FAILURE(connect(first));
    EXPECT_TRUE(waitUntil(second, "!document.getElementById('frmHandBoxT.cmdOut').disabled", kFollowMs));

    const QString selectStepSize =
        "{ const box = document.getElementById('frmHandBoxT.ManStepSize'); box.focus(); box.select(); } true";
    evaluate(first, selectStepSize);
    browser.call("Input.insertText", {{"text", "17"}}, first, kCommandMs);
    EXPECT_TRUE(waitFor([&] { return control(second, "ManStepSize", "value") == "17"; }, kFollowMs))
        << control(second, "ManStepSize", "value").toStdString();

    simulator.takeCommands();
    press(second, "cmdIn", 200);
    ASSERT_TRUE(atRest());
    waitFor([] { return false; }, 300);
    EXPECT_EQ(moves(simulator.takeCommands()), QStringList{":F00017#"});
    for (const QString& page : {first, second}) ASSERT_NO_FATAL_FAILURE(expectPageShowsThePosition(page));

    // A step size refused: its message box is a notice on both pages, each with its OK.
    evaluate(first, selectStepSize);
    browser.call("Input.insertText", {{"text", "0"}}, first, kCommandMs);
    const QString notice =
        "document.querySelector('#notices .notice span')?.textContent === 'Manual stepsize must be >0'";
    for (const QString& page : {first, second}) EXPECT_TRUE(waitUntil(page, notice, kFollowMs));
    evaluate(second, "document.querySelector('#notices .notice button').click(); true");
    EXPECT_TRUE(waitUntil(second, "!document.querySelector('#notices .notice')", kFollowMs));
    EXPECT_TRUE(evaluate(first, notice).toBool()) << "OK on one page leaves the other's notice";
    EXPECT_EQ(control(first, "ManStepSize", "value"), "17") << "the refused value was put back";
}

// Headless, the hand box's close box is a question on the page: its No
// keeps the driver, its Yes ends it.
TEST_F(HandBoxBrowser, TheHandBoxsCloseBoxAsksOnThePageAndOnlyYesEndsTheDriver) {
    const QString page = openPage();
    const QString question = "document.querySelector('#notices .notice.question')";
    for (const char* answer : {"No", "Yes"}) {
        evaluate(page, "document.getElementById('form:frmHandBoxT').querySelector('header button').click(); true");
        ASSERT_TRUE(waitUntil(page, "!!" + question, kFollowMs)) << "no question on the page";
        EXPECT_EQ(evaluate(page, question + ".querySelector('span').textContent").toString(),
                  "Closing the hand box ends the driver. Close anyway?");
        evaluate(page, "[..." + question + ".querySelectorAll('button')].find(b => b.textContent === '" + answer +
                           "').click(); true");
        EXPECT_TRUE(waitUntil(page, "!" + question, kFollowMs)) << answer << ": the question stayed";
        if (QString(answer) == "No") {
            waitFor([] { return false; }, 500);
            ASSERT_EQ(driver.state(), QProcess::Running) << "the driver ended on a No";
        }
    }
    // It may have ended already, while the page was watched.
    EXPECT_TRUE(driver.state() == QProcess::NotRunning || driver.waitForFinished(kStartMs))
        << "the Yes did not end the driver";
    EXPECT_EQ(driver.exitCode(), 0);
}

// On a phone the widened window is no longer shrunk to fit: the hand box
// is drawn as it is, at full width, and the stored positions and the
// compensation panel follow below it in rows, every control a finger uses
// at least 44 px high, nothing wider than the screen. At desktop width it
// is the one window, every control at its place.
TEST_F(HandBoxBrowser, OnAPhoneTheWidenedWindowReflowsAtTouchSizeAndAtDesktopWidthItIsTheWindow) {
    const QString page = openPage();
    ASSERT_NO_FATAL_FAILURE(connect(page));
    ASSERT_NO_FATAL_FAILURE(widen(page));

    // The same twips apart, however large it is drawn.
    const auto twipsApart = [&](const QString& from, const QString& to, int axis) {
        const QJsonArray a = box(page, from), b = box(page, to);
        const double scale = box(page, "cmdIn")[2].toDouble() / (540.0 / 15);
        return (b[axis].toDouble() - a[axis].toDouble()) / scale * 15;
    };
    EXPECT_EQ(evaluate(page, "document.getElementById('form:frmHandBoxT').querySelectorAll('.area').length").toInt(),
              1);
    EXPECT_NEAR(twipsApart("cmdIn", "Position0", 0), 3480 - 240, 15);
    EXPECT_NEAR(twipsApart("cmdIn", "Position0", 1), 960 - 840, 15);

    showAt(page, kPhone);
    ASSERT_TRUE(
        waitUntil(page, "document.getElementById('form:frmHandBoxT').querySelectorAll('.area').length > 2", kFollowMs));
    EXPECT_LE(evaluate(page, "document.documentElement.scrollWidth").toInt(), kPhone.width);
    const QString tooSmall =
        "Array.from(document.querySelectorAll('#forms [data-shape], #bar button, section.form header button'))"
        ".filter(e => e.style.display !== 'none' && (!e.dataset.shape || /^(button|check|option|text|slider|combo)/"
        ".test(e.dataset.shape)))"
        ".filter(e => { const r = e.getBoundingClientRect(); return r.height < 44 || r.left < 0 || r.right > " +
        QString::number(kPhone.width) +
        "; })"
        ".map(e => (e.id || e.textContent) + ' ' + Math.round(e.getBoundingClientRect().height) + 'px').join(', ')";
    EXPECT_EQ(evaluate(page, tooSmall).toString(), "");
    // The hand box itself, at its places, above the rest.
    EXPECT_NEAR(twipsApart("cmdIn", "ContIN", 1), 2040 - 840, 15);
    EXPECT_NEAR(twipsApart("cmdIn", "cmdOut", 0), 1440 - 240, 15);
    EXPECT_GE(box(page, "cmdIn")[3].toDouble(), 44);
    const QJsonArray logo = box(page, "picASCOM"), goTo = box(page, "GotoPosition4"),
                     saveT = box(page, "Save_Temp_Comp");
    EXPECT_GT(goTo[1].toDouble(), logo[1].toDouble() + logo[3].toDouble()) << "the stored positions below the hand box";
    EXPECT_GT(saveT[1].toDouble(), goTo[1].toDouble() + goTo[3].toDouble()) << "the panel below the stored positions";

    // Still the same window: Goto, below, moves the focuser.
    simulator.takeCommands();
    evaluate(page, "document.getElementById('frmHandBoxT.GotoPosition0').scrollIntoView({block: 'center'}); true");
    press(page, "GotoPosition0", 50);
    EXPECT_TRUE(
        waitFor([&] { return !simulator.takeCommands().filter(QRegularExpression("^:G0")).isEmpty(); }, kFollowMs));

    // Narrowed again, the window shows its manual part only.
    evaluate(page, "document.getElementById('frmHandBoxT.cmdPositions').scrollIntoView({block: 'center'}); true");
    press(page, "cmdPositions", 50);
    EXPECT_TRUE(waitUntil(page, "document.getElementById('form:frmHandBoxT').querySelectorAll('.area').length === 1",
                          kFollowMs));
    EXPECT_EQ(control(page, "GotoPosition0", "style.display"), "none");
}

// The state line, above the windows: Connecting from the tick on, a failed
// link's reason, Linked, Moving while the motor moves, and the driver gone.
TEST_F(HandBoxBrowser, TheStateLineShowsConnectingAFailureLinkedMovingAndTheDriverGone) {
    const QString page = openPage();
    EXPECT_TRUE(waitFor([&] { return stateLine(page) == "Not linked"; }, kFollowMs)) << stateLine(page).toStdString();

    simulator.control("mute");
    keepStateLines(page);
    press(page, "ManualConnect", 50);
    ASSERT_TRUE(shownLine(page, "failed", kConnectMs)) << stateLines(page).join('\n').toStdString();
    QStringList lines = stateLines(page);
    EXPECT_TRUE(lines.first().startsWith("connecting: Connecting")) << lines.join('\n').toStdString();
    // The reason names the device.
    EXPECT_TRUE(lines.last().startsWith("failed: Not linked: ")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.last().contains("/dev/")) << lines.join('\n').toStdString();

    simulator.control("unmute");
    keepStateLines(page);
    ASSERT_NO_FATAL_FAILURE(connect(page));
    lines = stateLines(page);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith("connecting:")) << lines.join('\n').toStdString();
    EXPECT_TRUE(waitFor([&] { return stateLine(page) == "Linked"; }, kSettleMs)) << stateLine(page).toStdString();

    keepStateLines(page);
    const QPointF cout = centre(page, "ContOut");
    mouse(page, "mouseMoved", cout);
    mouse(page, "mousePressed", cout);
    EXPECT_TRUE(waitUntil(page, "document.getElementById('frmHandBoxT.ContOut').classList.contains('held')", kFollowMs))
        << "a held button shows pressed";
    EXPECT_TRUE(shownLine(page, "moving", kFollowMs)) << stateLines(page).join('\n').toStdString();
    waitFor([] { return false; }, 500);
    mouse(page, "mouseReleased", cout);
    EXPECT_FALSE(evaluate(page, "document.getElementById('frmHandBoxT.ContOut').classList.contains('held')").toBool());
    ASSERT_TRUE(atRest());
    EXPECT_TRUE(waitFor([&] { return stateLine(page) == "Linked"; }, kSettleMs)) << stateLine(page).toStdString();

    driver.terminate();
    ASSERT_TRUE(driver.waitForFinished(kStartMs));
    EXPECT_TRUE(waitUntil(page, "document.getElementById('state').className === 'gone'", kFollowMs));
    EXPECT_TRUE(evaluate(page, "document.getElementById('forms').inert").toBool()) << "nothing on the page can be used";
}

// The Stop beside the state line halts a client's move: the controller is
// sent its stop, and the client reads the focuser at rest where it stopped,
// short of its target. Look at build/handbox-stop-moving.png: the Stop
// while the motor moves.
class AbsoluteHandBoxBrowser : public HandBoxBrowser {
protected:
    AbsoluteHandBoxBrowser() { extraSettings = "Absolute=True\n"; }
};

TEST_F(AbsoluteHandBoxBrowser, TheStopOnThePageHaltsAClientsMove) {
    const QString page = openPage();
    ASSERT_NO_FATAL_FAILURE(connect(page));
    ASSERT_EQ(alpaca(page, "PUT", "connected", "Connected=True")["ErrorNumber"].toInt(-1), 0);
    ASSERT_TRUE(atRest());
    const qint32 from = simulator.status()->position;
    const int target = from + 30000;
    simulator.takeCommands();
    ASSERT_EQ(alpaca(page, "PUT", "move", "Position=" + QString::number(target))["ErrorNumber"].toInt(-1), 0);
    ASSERT_TRUE(waitFor([&] { return simulator.status().value_or(SimulatorProgram::Status{}).moving; }, kFollowMs));
    EXPECT_TRUE(waitUntil(page, "document.getElementById('stop').classList.contains('moving')", kFollowMs))
        << "the Stop stands out while the motor moves";
    const CdpReply shot = browser.call("Page.captureScreenshot", {{"format", "png"}}, page, kCommandMs);
    ASSERT_TRUE(shot.ok()) << shot.error.toStdString();
    QFile file(binDir() + "/handbox-stop-moving.png");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromBase64(shot.result["data"].toString().toLatin1()));

    evaluate(page, "document.getElementById('stop').click(); true");
    ASSERT_TRUE(atRest());
    const QStringList sent = moves(simulator.takeCommands());
    EXPECT_TRUE(sent.size() >= 2 && sent.last().endsWith("001#")) << sent.join(' ').toStdString();
    const qint32 stopped = simulator.status()->position;
    EXPECT_LT(stopped, target - 20000) << "stopped short of the target";
    EXPECT_TRUE(waitFor([&] { return alpaca(page, "GET", "ismoving")["Value"] == false; }, kFollowMs));
    EXPECT_TRUE(waitFor([&] { return alpaca(page, "GET", "position")["Value"].toInt() == stopped; }, kSettleMs))
        << "the client reads " << alpaca(page, "GET", "position")["Value"].toInt() << ", at " << stopped;
}

// Look at them: build/handbox-{desktop,phone}-{day,night}.png. The night
// look, chosen on the page, is kept for the next visit.
TEST_F(HandBoxBrowser, ScreenshotsAtDesktopAndPhoneSizesByDayAndAtNightFitTheScreen) {
    const QString page = openPage();
    ASSERT_NO_FATAL_FAILURE(connect(page));
    ASSERT_NO_FATAL_FAILURE(widen(page));
    press(page, "cmdTraffic", 50);
    ASSERT_TRUE(waitUntil(page, "!!document.getElementById('form:frmShowT')", kFollowMs));
    for (const char* look : {"day", "night"}) {
        if (QString(look) == "night") {
            evaluate(page, "document.getElementById('look').click(); true");
            ASSERT_EQ(evaluate(page, "document.documentElement.dataset.look").toString(), "night");
        }
        for (const Screen& size : {kDesktop, kPhone}) {
            showAt(page, size);
            waitFor([] { return false; }, 300);
            EXPECT_LE(evaluate(page, "document.documentElement.scrollWidth").toInt(), size.width) << size.name;
            const CdpReply shot = browser.call("Page.captureScreenshot",
                                               {{"format", "png"}, {"captureBeyondViewport", true}}, page, kCommandMs);
            ASSERT_TRUE(shot.ok()) << shot.error.toStdString();
            QFile file(binDir() + "/handbox-" + size.name + "-" + look + ".png");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromBase64(shot.result["data"].toString().toLatin1()));
        }
    }
    const QString again = openPage();
    EXPECT_EQ(evaluate(again, "document.documentElement.dataset.look").toString(), "night");
}

}  // namespace
