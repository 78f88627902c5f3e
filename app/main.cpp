// The driver program: parses the command line and wires the real pieces.

#include "alpaca/AlpacaServer.h"
#include "app/CommandLine.h"
#include "app/DriverWindows.h"
#include "app/IndiMode.h"
#include "app/SignalWatcher.h"
#include "app/SimulatorProcess.h"
#include "app/Startup.h"
#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/Text.h"
#include "device/Gate.h"
#include "gui/ViewManager.h"
#include "platform/IniProfile.h"
#include "platform/PortMap.h"
#include "platform/QtDesktop.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/SettingsLock.h"
#include "web/BrowserHandBox.h"
#include "web/PageHub.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTcpServer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void say(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Why the Alpaca port cannot be had, found before the start-up so that the
// person is not taken through it for nothing; empty when it is free.
QString alpacaPortTaken(const CommandLine& line) {
    if (line.alpacaPort == 0) return {};
    QTcpServer probe;
    if (probe.listen(line.listenAddress, line.alpacaPort)) return {};
    return QString("The Alpaca port %1 on %2 cannot be used: %3. Another program (or another "
                   "VARNO DRAVO driver) holds it; start this one with --alpaca-port N for another port.")
        .arg(line.alpacaPort)
        .arg(line.listenAddress.toString(), probe.errorString());
}

// Tells when another driver holds the settings file; a lock that cannot be
// had at all is only told, and the driver goes on.
bool settingsFileInUse(const SettingsLock& lock, const QString& settingsFile, const CommandLine& line) {
    if (lock.state() == SettingsLock::State::Unavailable)
        say("varno-dravo: cannot lock " + lock.lockFile() + " (" + lock.failure() +
            "); another driver on the same settings file would not be noticed");
    if (lock.state() != SettingsLock::State::HeldByAnother) return false;
    const QString inUse = settingsInUseMessage(lock, settingsFile);
    say("varno-dravo: " + inUse);
    if (line.indi) tellIndiClients(inUse);
    return true;
}

// A simulated controller starts where the last run left the focuser, as a
// real one keeps its counter.
QStringList simulatorStartingAt(const CommandLine& line, Profile& profile) {
    QStringList arguments = line.simulatorArguments;
    const auto stored = text::toWhole(profile.readValue(kDriverId, QStringLiteral("Position")));
    if (stored && !arguments.contains(QStringLiteral("--position")))
        arguments << QStringLiteral("--position") << QString::number(*stored);
    return arguments;
}

// Headless, nothing is drawn: the core application costs less.
std::unique_ptr<QCoreApplication> makeApplication(bool headless, int& argc, char** argv) {
    std::unique_ptr<QCoreApplication> app;
    if (headless) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        auto windowed = std::make_unique<QApplication>(argc, argv);
        windowed->setQuitOnLastWindowClosed(false);
        app = std::move(windowed);
    }
    QCoreApplication::setApplicationName("varno-dravo");
    return app;
}

// Once per unwritable file; posted, as the write may have come from the
// middle of an exchange. In INDI mode the box goes to the clients and to
// standard error; elsewhere standard error has it at once.
void reportWriteFailures(IniProfile& profile, QtRuntime& runtime, const CommandLine& line) {
    profile.onWriteFailure = [&runtime, headless = line.headless, indi = line.indi](const QString& reason) {
        const QString report = reason + ". The driver goes on with its settings in memory.";
        if (!indi) say("varno-dravo: " + report);
        if (!headless || indi)
            runtime.post([&runtime, report] { runtime.messageBox("VARNO DRAVO error: " + report, MessageKind::Error); });
    };
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine line = parseProgramCommandLine(QString::fromLocal8Bit(argv[0]), arguments);
    if (!line.error.isEmpty()) {
        say("varno-dravo: " + line.error + "\nTry varno-dravo --help.");
        if (line.indi) tellIndiClients(line.error);
        return 2;
    }
    if (line.showHelp || line.showVersion) {
        std::printf("%s", qPrintable(line.showHelp ? commandLineHelp()
                                                   : "varno-dravo " DRAVO_VERSION "\n"));
        return 0;
    }
    if (!line.headless && !hasDisplay()) {
        say("varno-dravo: no display found, running headless");
        line.headless = true;
    }
    if (line.headless) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Nothing headless needs glib's event loop, and Qt's own costs less
        // at every wake-up of the 10 ms poll timer.
        if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    }

    const std::unique_ptr<QCoreApplication> app = makeApplication(line.headless, argc, argv);

    try {
        IniProfile profile = line.settingsFile.isEmpty() ? IniProfile() : IniProfile(line.settingsFile);
        // Before anything opens: a second driver on the file would write it too.
        const SettingsLock lock(profile.filePath(kDriverId));
        if (settingsFileInUse(lock, profile.filePath(kDriverId), line)) return 1;
        SimulatorProcess simulator;
        std::function<QString(int)> devicePath = PortMap::resolver(profile);
        // INDI clients are served without the Alpaca server.
        if (const QString taken = alpacaPortTaken(line); !taken.isEmpty() && !line.indi) {
            say("varno-dravo: " + taken);
            if (!line.headless) QtRuntime().messageBox(taken, MessageKind::Error);
            return 1;
        }
        // The simulator starts while the driver does; its terminal is waited
        // for where it is first needed, at the latest before the driver serves.
        if (line.simulate) {
            simulator.launch(simulatorStartingAt(line, profile));
            devicePath = [&simulator](int) { return simulator.device(); };
        }
        QtSerialPort serial(devicePath);
        QtRuntime runtime(line.headless);
        QtDesktop desktop(line.headless);
        Gate gate(runtime, serial);
        DriverContext ctx(runtime, profile, serial, desktop, gate);
        ctx.quietStart = line.quietStart;
        reportWriteFailures(profile, runtime, line);
        DriverWindows windows(ctx, line.headless);

        std::optional<gui::ViewManager> views;
        if (!line.headless) {
            views.emplace();
            ctx.addFormListener([&views](ui::Form& form) { views->show(form); });
            runtime.onModal = [&views](ui::Form& form, bool modal) { views->setModal(form, modal); };
        }
        // Nobody is asked: a signal is not answered at the desk. The unload
        // waits for whatever handler runs (Form_Unload asks the gate).
        SignalWatcher shutdownOnSignal([&windows] {
            if (windows.handBox) windows.handBox->Form_Unload();
        });
        const int signalInput =
            gate.addClientInput([&](std::vector<int>& fds) { fds.push_back(shutdownOnSignal.descriptor()); });
        const auto forgetSignals = qScopeGuard([&] { gate.removeClientInput(signalInput); });

        // Before start-up: the pages draw every window the driver creates.
        web::PageHub pages(ctx);
        pages.setPagesAreTheOnlyView(line.headless);

        std::optional<IndiMode> indi;
        if (line.indi) indi.emplace(ctx, runtime);
        {
            // Start-up waits for the controller too; what ends the driver meanwhile waits for it.
            const Gate::Handler startingUp(gate);
            Main(ctx, windows, !line.embedding);
        }
        windows.handBox->onUnloaded = [] { QCoreApplication::quit(); };
        if (windows.handBox->unloadedAlready()) return 0;
        if (indi) indi->start();

        // Started after the hand box exists: every client member reaches it.
        alpaca::AlpacaServer alpaca(ctx, {.address = line.listenAddress, .port = line.alpacaPort});
        QString error;
        const bool served = alpaca.start(&error);
        if (line.simulate) say("varno-dravo: simulated controller on " + simulator.device());
        if (!served) {
            say("varno-dravo: " + error);
            if (!line.indi) {
                windows.handBox->Form_Unload();
                return 1;
            }
        }
        for (const QString& warning : alpaca.warnings()) say("varno-dravo: " + warning);
        std::optional<web::BrowserHandBox> browser;
        if (served) {
            say(QString("varno-dravo: Alpaca server on http://%1:%2/")
                    .arg(line.listenAddress.toString())
                    .arg(alpaca.port()));
            browser.emplace(ctx, pages, alpaca.handler(), alpaca.port());
            if (browser->start(line.listenAddress, line.pagePort, &error))
                say(QString("varno-dravo: hand box page on http://%1:%2/handbox")
                        .arg(line.listenAddress.toString())
                        .arg(alpaca.port()));
            else
                say("varno-dravo: " + error);
        }
        return QCoreApplication::exec();
    } catch (const std::exception& e) {
        say(QString("varno-dravo: ") + e.what());
        if (line.indi) tellIndiClients(QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
