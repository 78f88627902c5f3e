// SPDX-License-Identifier: GPL-3.0-or-later
// The program's web setup page in a real browser: a headless Chromium loads
// the page from the program's Alpaca server, fills in the form and posts it
// the way a person would, and the page that comes back, and the settings
// file, say what became of the values.

#include "e2e/Chromium.h"
#include "e2e/RealTime.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int kStartMs = 20000;    // the program or the browser starting, real time
constexpr int kCommandMs = 10000;  // one DevTools command
constexpr int kPageMs = 15000;     // a page loaded, or a form posted and its answer loaded
constexpr int kSaveMs = 5000;      // the settings file written after an accepted post
const QString kSetupPath = QStringLiteral("/setup/v1/focuser/0/setup");
const QString kMaxIncMessage = QStringLiteral("invalid input in Max Increment, must be 1000 > MaxInc > 0");

// varno-dravo --headless --simulate on a fresh settings file, and a browser
// with one page open on it.
class SetupPageBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        const QString program = findChromium();
        if (program.isEmpty())
            GTEST_SKIP() << "no chromium or chromium-browser on PATH (scripts/install-deps.sh installs chromium)";
        ASSERT_NO_FATAL_FAILURE(startDriver());
        const QString failure = browser.start(program, kStartMs);
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << browser.logTail().toStdString();
        ASSERT_NO_FATAL_FAILURE(openPage());
    }

    void TearDown() override {
        EXPECT_TRUE(browser.stop()) << "the browser did not close when asked";
        if (driver.state() == QProcess::NotRunning) return;
        driver.terminate();
        const bool finished = driver.waitForFinished(kStartMs);
        stderrText += QString::fromLocal8Bit(driver.readAllStandardError());
        if (!finished) {
            driver.kill();
            driver.waitForFinished(kStartMs);
        }
        ASSERT_TRUE(finished) << stderrText.toStdString();
        EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(driver.exitCode(), 0) << stderrText.toStdString();
    }

    void startDriver() {
        {
            // A settings file of this version: no first-time defaults.
            QFile file(settingsPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("RegVer=6.0.0\n");
        }
        const int port = startHeadlessDriver(driver, settingsPath(), {}, stderrText, kStartMs);
        ASSERT_NE(port, 0) << "the program serves no Alpaca\n" << stderrText.toStdString();
        setupUrl = "http://127.0.0.1:" + QString::number(port) + kSetupPath;
    }

    // A fresh page target, attached in flat mode: its commands and events
    // go over the browser's socket, marked with its session.
    void openPage() {
        const CdpReply target = browser.call("Target.createTarget", {{"url", "about:blank"}}, {}, kCommandMs);
        ASSERT_TRUE(target.ok()) << target.error.toStdString();
        const CdpReply attached = browser.call(
            "Target.attachToTarget", {{"targetId", target.result["targetId"]}, {"flatten", true}}, {}, kCommandMs);
        ASSERT_TRUE(attached.ok()) << attached.error.toStdString();
        session = attached.result["sessionId"].toString();
        ASSERT_FALSE(session.isEmpty());
        for (const char* domain : {"Page.enable", "Network.enable"}) {
            const CdpReply enabled = browser.call(domain, {}, session, kCommandMs);
            ASSERT_TRUE(enabled.ok()) << enabled.error.toStdString();
        }
    }

    // Runs a script in the page and gives back its value.
    QJsonValue evaluate(const QString& script) {
        const CdpReply reply =
            browser.call("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}}, session, kCommandMs);
        EXPECT_TRUE(reply.ok()) << reply.error.toStdString();
        EXPECT_FALSE(reply.result.contains("exceptionDetails"))
            << script.toStdString() << ": "
            << QJsonDocument(reply.result["exceptionDetails"].toObject()).toJson().toStdString();
        return reply.result["result"].toObject()["value"];
    }

    void navigate(const QString& url) {
        browser.forgetEvents(session);
        const CdpReply reply = browser.call("Page.navigate", {{"url", url}}, session, kCommandMs);
        ASSERT_TRUE(reply.ok()) << reply.error.toStdString();
        ASSERT_TRUE(reply.result["errorText"].toString().isEmpty())
            << reply.result["errorText"].toString().toStdString();
        ASSERT_TRUE(browser.waitForEvent("Page.loadEventFired", session, kPageMs))
            << url.toStdString() << " did not load";
    }

    // Types a value into the Max Increment box and clicks OK, as a person
    // would, and waits until the answer to the post has replaced the page.
    // A script may first point the form elsewhere.
    void submitMaxIncrement(const QString& value, const QString& before = {}) {
        ASSERT_EQ(evaluate(before +
                           "; window.beforePost = true; "
                           "document.getElementById('MaxIncTF').value = '" +
                           value +
                           "'; "
                           "document.getElementById('MaxIncTF').value")
                      .toString(),
                  value);
        browser.forgetEvents(session);
        evaluate("document.querySelector('button[name=cmdOK]').click(); true");
        ASSERT_TRUE(browser.waitForEvent("Page.loadEventFired", session, kPageMs))
            << "no page came back after clicking OK";
        ASSERT_EQ(evaluate("document.readyState").toString(), "complete");
        ASSERT_TRUE(evaluate("window.beforePost === undefined").toBool()) << "the page was not replaced";
        ASSERT_NO_FATAL_FAILURE(readPost());
    }

    // What the browser sent for the form and what the program answered, from
    // the network events of the post.
    void readPost() {
        post = {};
        QString id;
        for (const QJsonObject& event : browser.events(session)) {
            const QJsonObject params = event["params"].toObject();
            const QString method = event["method"].toString();
            if (method == "Network.requestWillBeSent" && params["type"] == "Document" &&
                params["request"].toObject()["method"] == "POST") {
                id = params["requestId"].toString();
                post.url = params["request"].toObject()["url"].toString();
            }
            if (id.isEmpty() || params["requestId"] != id) continue;
            if (method == "Network.requestWillBeSentExtraInfo") {
                const QJsonObject headers = params["headers"].toObject();
                for (auto it = headers.begin(); it != headers.end(); ++it)
                    if (it.key().compare("Origin", Qt::CaseInsensitive) == 0) post.origin = it.value().toString();
            }
            if (method == "Network.responseReceived") post.status = params["response"].toObject()["status"].toInt();
        }
        ASSERT_FALSE(id.isEmpty()) << "the browser sent no form post";
    }

    QString pageText() { return evaluate("document.body.innerText").toString(); }

    // The position the page's status table shows.
    QString positionShown() {
        return evaluate(
                   "Array.from(document.querySelectorAll('tr')).find(r => r.cells[0].textContent === 'Position')"
                   ".cells[1].textContent")
            .toString();
    }

    // Whether the browser has sent a form post since the events were last forgotten.
    bool posted() {
        for (const QJsonObject& event : browser.events(session)) {
            const QJsonObject params = event["params"].toObject();
            if (event["method"] == "Network.requestWillBeSent" && params["request"].toObject()["method"] == "POST")
                return true;
        }
        return false;
    }

    void showAt(int width, int height, bool mobile) {
        const CdpReply metrics = browser.call(
            "Emulation.setDeviceMetricsOverride",
            {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", mobile}}, session, kCommandMs);
        ASSERT_TRUE(metrics.ok()) << metrics.error.toStdString();
    }

    // The colour scheme the browser says the person prefers.
    void prefer(const char* scheme) {
        const CdpReply media =
            browser.call("Emulation.setEmulatedMedia",
                         {{"features", QJsonArray{QJsonObject{{"name", "prefers-color-scheme"}, {"value", scheme}}}}},
                         session, kCommandMs);
        ASSERT_TRUE(media.ok()) << media.error.toStdString();
    }

    QString look() { return evaluate("document.documentElement.dataset.look").toString(); }

    // Keeps the page as screenshots/<name>.png in the build folder.
    void screenshot(const QString& name) {
        const CdpReply shot = browser.call("Page.captureScreenshot",
                                           {{"format", "png"}, {"captureBeyondViewport", true}}, session, kCommandMs);
        ASSERT_TRUE(shot.ok()) << shot.error.toStdString();
        const QString folder = qEnvironmentVariable("DRAVO_BIN_DIR", QDir::tempPath()) + "/screenshots";
        QDir().mkpath(folder);
        QFile png(folder + "/" + name + ".png");
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        png.write(QByteArray::fromBase64(shot.result["data"].toString().toLatin1()));
    }

    // The messages shown with the Max Increment box.
    QString maxIncrementMessages() {
        return evaluate(
                   "Array.from(document.getElementById('MaxIncTF').closest('.field')"
                   ".querySelectorAll('span.message')).map(e => e.textContent.trim()).join(' ').trim()")
            .toString();
    }

    QStringList settingsLines() {
        QFile file(settingsPath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    }

    QString settingsPath() const { return dir.filePath("settings.ini"); }

    QTemporaryDir dir;
    QProcess driver;
    QString stderrText;
    QString setupUrl;
    Chromium browser;
    QString session;
    struct {
        QString url;
        QString origin;
        int status = 0;
    } post;
};

TEST_F(SetupPageBrowser, ARefusedMaxIncrementIsShownBesideItsBoxAndAnAcceptedOneIsSaved) {
    ASSERT_NO_FATAL_FAILURE(navigate(setupUrl));
    ASSERT_EQ(evaluate("document.getElementById('MaxIncTF').value").toString(), "999");
    EXPECT_EQ(maxIncrementMessages(), "");

    ASSERT_NO_FATAL_FAILURE(submitMaxIncrement("1000"));
    EXPECT_EQ(post.url, setupUrl);
    EXPECT_EQ(post.origin + kSetupPath, setupUrl) << "the browser posts with its page's own origin";
    EXPECT_EQ(post.status, 200);
    EXPECT_TRUE(pageText().contains(kMaxIncMessage)) << pageText().toStdString();
    EXPECT_EQ(maxIncrementMessages(), kMaxIncMessage);
    EXPECT_EQ(evaluate("document.getElementById('MaxIncTF').value").toString(), "999");
    EXPECT_FALSE(pageText().contains("The settings were applied.")) << pageText().toStdString();
    EXPECT_FALSE(settingsLines().contains("MaxInc=1000")) << settingsLines().join('\n').toStdString();

    ASSERT_NO_FATAL_FAILURE(submitMaxIncrement("500"));
    EXPECT_EQ(post.status, 200);
    EXPECT_TRUE(pageText().contains("The settings were applied.")) << pageText().toStdString();
    EXPECT_EQ(maxIncrementMessages(), "");
    EXPECT_EQ(evaluate("document.getElementById('MaxIncTF').value").toString(), "500");
    EXPECT_TRUE(waitFor([&] { return settingsLines().contains("MaxInc=500"); }, kSaveMs))
        << settingsLines().join('\n').toStdString();
}

// On a phone 390 px wide the form fits without scrolling sideways, a
// refused entry's message sits under its own box, inside the screen, and
// the serial devices are listed with their whole names. The page is kept
// as screenshots/setup-page-390px.png in the build folder.
TEST_F(SetupPageBrowser, OnAPhoneTheFormFitsAndEachMessageIsUnderItsBox) {
    constexpr int kPhoneWidth = 390;
    ASSERT_NO_FATAL_FAILURE(showAt(kPhoneWidth, 844, true));
    ASSERT_NO_FATAL_FAILURE(navigate(setupUrl));
    ASSERT_NO_FATAL_FAILURE(submitMaxIncrement("1000"));
    ASSERT_EQ(maxIncrementMessages(), kMaxIncMessage);

    EXPECT_LE(evaluate("document.documentElement.scrollWidth").toInt(), kPhoneWidth);
    const QString width = QString::number(kPhoneWidth);
    EXPECT_EQ(evaluate("Array.from(document.querySelectorAll('input:not([type=hidden]),select,button'))"
                       ".filter(e => e.getBoundingClientRect().right > " +
                       width + ").map(e => e.name).join(' ')")
                  .toString(),
              "");
    EXPECT_EQ(evaluate("Array.from(document.querySelectorAll('.message')).filter(m => {"
                       "  const box = m.closest('.field').querySelector('input,select').getBoundingClientRect();"
                       "  const r = m.getBoundingClientRect();"
                       "  return r.top < box.bottom - 1 || r.left < 0 || r.right > " +
                       width + "; }).length")
                  .toInt(-1),
              0);
    const QJsonArray devices = evaluate(
                                   "Array.from(document.querySelectorAll('#gDevice label')).map(l => {"
                                   "  const r = l.getBoundingClientRect();"
                                   "  return [l.textContent.trim(), r.right <= " +
                                   width + " && l.scrollWidth <= l.clientWidth]; })")
                                   .toArray();
    ASSERT_FALSE(devices.isEmpty());
    EXPECT_TRUE(devices[0][0].toString().startsWith("Keep /dev/")) << devices[0][0].toString().toStdString();
    for (const QJsonValue& device : devices)
        EXPECT_TRUE(device[1].toBool()) << device[0].toString().toStdString() << " is cut";
    ASSERT_NO_FATAL_FAILURE(screenshot("setup-page-390px"));
}

// Reset Position forgets where the focuser is: it asks on the page, and
// nothing is sent before its Yes.
TEST_F(SetupPageBrowser, ResetPositionAsksOnThePageAndActsOnlyOnYes) {
    ASSERT_NO_FATAL_FAILURE(navigate(setupUrl));
    const QString before = positionShown();
    ASSERT_NE(before, "0");
    const QString question = "!document.getElementById('confirmReset').hidden";
    EXPECT_FALSE(evaluate(question).toBool());

    for (const char* answer : {"No", ""}) {
        browser.forgetEvents(session);
        evaluate("document.getElementById('askReset').click(); true");
        EXPECT_TRUE(evaluate(question).toBool()) << "the question is asked";
        waitFor([] { return false; }, 500);
        EXPECT_FALSE(posted()) << "Reset Position alone sends nothing";
        if (QString(answer) == "No") {
            evaluate(
                "Array.from(document.querySelectorAll('#confirmReset button')).find(b => b.textContent === 'No')"
                ".click(); true");
            EXPECT_FALSE(evaluate(question).toBool());
        }
    }
    ASSERT_EQ(positionShown(), before);

    evaluate("document.querySelector('button[name=cmdResetPos]').click(); true");
    ASSERT_TRUE(browser.waitForEvent("Page.loadEventFired", session, kPageMs)) << "Yes sent nothing";
    ASSERT_NO_FATAL_FAILURE(readPost());
    EXPECT_EQ(post.status, 200);
    EXPECT_TRUE(pageText().contains("The settings were applied.")) << pageText().toStdString();
    EXPECT_EQ(positionShown(), "0") << "a relative focuser's position starts again at 0";
}

// The pages follow the browser's dark preference until a person chooses a
// look with the page's button; the choice is kept, on every page of the
// driver. Kept as screenshots/{setup,status}-page-{desktop,390px}-{day,night}.png.
TEST_F(SetupPageBrowser, TheNightLookFollowsTheBrowserUntilAPersonChoosesOneAndIsKept) {
    const QString statusUrl = QString(setupUrl).remove(kSetupPath) + "/setup";
    ASSERT_NO_FATAL_FAILURE(prefer("dark"));
    ASSERT_NO_FATAL_FAILURE(navigate(statusUrl));
    EXPECT_EQ(look(), "night");
    EXPECT_EQ(evaluate("getComputedStyle(document.body).backgroundColor").toString(), "rgb(0, 0, 0)");
    EXPECT_EQ(evaluate("getComputedStyle(document.querySelector('h1')).color").toString(), "rgb(238, 0, 0)")
        << "red text at night";

    evaluate("document.getElementById('look').click(); true");
    EXPECT_EQ(look(), "day");
    ASSERT_NO_FATAL_FAILURE(navigate(setupUrl));
    EXPECT_EQ(look(), "day") << "the person's choice beats the browser's preference";
    ASSERT_NO_FATAL_FAILURE(prefer("light"));
    evaluate("document.getElementById('look').click(); true");
    EXPECT_EQ(look(), "night");

    struct Screen {
        const char* name;
        int width;
        int height;
        bool mobile;
    };
    for (const char* lookName : {"night", "day"}) {
        if (look() != lookName) evaluate("document.getElementById('look').click(); true");
        for (const Screen& screen : {Screen{"desktop", 1280, 900, false}, Screen{"390px", 390, 844, true}}) {
            ASSERT_NO_FATAL_FAILURE(showAt(screen.width, screen.height, screen.mobile));
            for (const QString& page : {setupUrl, statusUrl}) {
                ASSERT_NO_FATAL_FAILURE(navigate(page));
                EXPECT_EQ(look(), lookName) << page.toStdString();
                ASSERT_NO_FATAL_FAILURE(screenshot(QString(page == setupUrl ? "setup" : "status") + "-page-" +
                                                   screen.name + "-" + lookName));
            }
        }
    }
}

// The same form on a page of another site: to the browser http://localhost
// is another origin than http://127.0.0.1, and it says so in the post.
TEST_F(SetupPageBrowser, APostFromAPageOfAnotherSiteIsRefusedAndChangesNothing) {
    QString elsewhere = setupUrl;
    elsewhere.replace("//127.0.0.1:", "//localhost:");
    ASSERT_NO_FATAL_FAILURE(navigate(elsewhere));
    ASSERT_EQ(evaluate("document.getElementById('MaxIncTF').value").toString(), "999");

    ASSERT_NO_FATAL_FAILURE(submitMaxIncrement("500", "document.querySelector('form').action = '" + setupUrl + "'"));
    EXPECT_EQ(post.url, setupUrl);
    EXPECT_EQ(post.origin + kSetupPath, elsewhere);
    EXPECT_EQ(post.status, 403);
    EXPECT_TRUE(pageText().contains("The settings are changed only from the driver's own setup page"))
        << pageText().toStdString();
    EXPECT_FALSE(settingsLines().contains("MaxInc=500")) << settingsLines().join('\n').toStdString();

    ASSERT_NO_FATAL_FAILURE(navigate(setupUrl));
    EXPECT_EQ(evaluate("document.getElementById('MaxIncTF').value").toString(), "999");
}

}  // namespace
