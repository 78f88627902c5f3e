// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/IndiMode.h"

#include "app/ShellWords.h"

#include "core/DeviceView.h"
#include "core/DriverContext.h"
#include "device/Gate.h"
#include "indi/FocuserDevice.h"
#include "indi/FocuserProperties.h"
#include "indi/StdioChannel.h"
#include "indi/Wire.h"
#include "platform/QtRuntime.h"

#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <unistd.h>

CommandLine parseProgramCommandLine(const QString& programPath, const QStringList& arguments) {
    if (QFileInfo(programPath).fileName() != kIndiProgramName) return parseCommandLine(arguments);
    const std::optional<QStringList> options = splitShellWords(qEnvironmentVariable(qPrintable(kIndiOptionsVariable)));
    CommandLine line = parseCommandLine(options.value_or(QStringList()) + arguments);
    if (!options) line.error = kIndiOptionsVariable + " leaves a quote open";
    line.indi = true;
    line.embedding = true;
    // indiserver may run on a desktop that nobody watches: windows only when asked for.
    if (!line.windows) line.headless = true;
    return line;
}

void tellIndiClients(const QString& text) {
    const QByteArray xml =
        indi::wire::message(indi::property::kDeviceName, indi::wire::withSeverity(MessageKind::Error, text));
    std::fwrite(xml.constData(), 1, size_t(xml.size()), stdout);
    std::fflush(stdout);
}

IndiMode::IndiMode(DriverContext& ctx, QtRuntime& runtime) : ctx_(ctx), runtime_(runtime) {
    // A write after indiserver has gone fails instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    channel_ = std::make_unique<indi::StdioChannel>(
        STDIN_FILENO, STDOUT_FILENO,
        [this](const QByteArray& bytes) {
            if (device_) device_->receive(bytes);
        },
        [this] { releaseClient(); });
    messageListener_ =
        runtime_.addMessageListener([this](const QString& text, MessageKind kind) { message(text, kind); });
    runtime_.setBoxesGoToClients(true);
    // While the controller is busy, requests are answered as they arrive.
    clientInput_ = ctx_.gate.addClientInput([](std::vector<int>& fds) { fds.push_back(STDIN_FILENO); });
}

IndiMode::~IndiMode() {
    runtime_.setBoxesGoToClients(false);
}

void IndiMode::start() {
    device_ = std::make_unique<indi::FocuserDevice>(
        ctx_, [channel = channel_.get()](const QByteArray& bytes) { channel->write(bytes); });
    channel_->start();
}

// The start-up trail goes to standard error, which indiserver logs; INDI
// clients get it only once they can ask for it (DEBUG).
void IndiMode::message(const QString& text, MessageKind kind) {
    if (device_)
        device_->message(text, kind);
    else if (kind != MessageKind::Trail)
        channel_->write(indi::wire::message(indi::property::kDeviceName, indi::wire::withSeverity(kind, text)));
}

// Once no handler runs, so that no call of the device is under way when it
// goes. indiserver started the process and has gone: the driver ends with
// it, Alpaca clients or not, as it ends with its last client.
void IndiMode::releaseClient() {
    ctx_.gate.whenIdle([this] {
        device_.reset();
        if (ctx_.deviceView) ctx_.deviceView->closeDriver();
    });
}
