// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestDriver.h"

#include "app/Startup.h"
#include "handbox/HandBox.h"
#include "ui/Form.h"

#include <QDateTime>
#include <QRegularExpression>

bool RecordingDesktop::openUrl(const QString& url) {
    openedUrls << url;
    return browserAvailable;
}

void RecordingDesktop::setTopMost(ui::Form& form, bool onTop) {
    form.setTopMost(onTop);
}

void FaultyPort::transmit(const QByteArray& bytes) {
    if (failTransmit || vanished) throw SerialError("transmit failed");
    lastCommand_ = bytes;
    inner().transmit(bytes);
}

QByteArray FaultyPort::receiveCounted(int count) {
    if (vanished) throw SerialError("the device has gone away");
    const QByteArray reply = inner().receiveCounted(count);
    if (!noReplyTo.isEmpty() && lastCommand_ == noReplyTo) throw SerialError("no reply");
    return replies.value(lastCommand_, reply);
}

TestDriver::TestDriver(sim::Options options)
    : controller([this] { return runtime.nowMs(); }, options),
      simPort(
          controller, [this] { return runtime.nowMs(); }, [this](qint64 ms) { runtime.advanceTo(ms); }),
      port(simPort), log(runtime, {.file =
                                       [this](const QString& line) {
                                           if (logOutput) logOutput(line);
                                       },
                                   .journal = {},
                                   .clockMs = [this] { return logClockOrigin() + runtime.nowMs(); },
                                   .messagesOnStderr = {}}),
      loggedPort(port, log), gate(runtime, loggedPort),
      ctxPtr(std::make_unique<DriverContext>(runtime, profile, loggedPort, desktop, gate)), ctx(*ctxPtr), s(ctx.state),
      moves(ctx), windows(ctx) {
    ctx.log = &log;
    log.setDepth([this] { return gate.handlers(); });
}

qint64 TestDriver::logClockOrigin() {
    return QDateTime(QDate(2030, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
}

TestDriver::~TestDriver() = default;

void TestDriver::start(bool standalone) {
    Main(ctx, windows, standalone);
}

void TestDriver::connect() {
    windows.handBox->ManualConnect.toggle();
}

QStringList TestDriver::takeTranscript() {
    QStringList t = controller.transcript();
    controller.clearTranscript();
    return t;
}

void TestDriver::atWait(std::function<bool()> when, std::function<void()> work) {
    runtime.clientInput.push_back([this, when = std::move(when), work = std::move(work)] {
        if (when()) return work();
        atWait(when, work);
    });
}

void TestDriver::startConnected() {
    profile.preset("RegVer", "6.0.0");
    profile.preset("Position", "0");
    start();
    connect();
    windows.handBox->timer.setEnabled(false);
    windows.handBox->cmdTraffic.click();
    runtime.clearMessages();
    takeTranscript();
}

QStringList TestDriver::moveCommands(const QStringList& transcript) {
    return transcript.filter(QRegularExpression("^:F"));
}
