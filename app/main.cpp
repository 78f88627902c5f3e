// SPDX-License-Identifier: GPL-3.0-or-later
// The driver program: parses the command line and wires the real pieces.

#include "alpaca/AlpacaServer.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/DriverWindows.h"
#include "app/IndiMode.h"
#include "app/ProgramLog.h"
#include "app/SecondStart.h"
#include "app/ServedPorts.h"
#include "app/SignalWatcher.h"
#include "app/SimulatorProcess.h"
#include "app/Startup.h"
#include "core/DriverContext.h"
#include "core/SettingsKeys.h"
#include "core/Text.h"
#include "device/ClientMoves.h"
#include "device/Gate.h"
#include "device/LoggedSerialPort.h"
#include "device/Relink.h"
#include "handbox/HandBox.h"
#include "platform/IniProfile.h"
#include "platform/PortMap.h"
#include "platform/QtDesktop.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "platform/SettingsLock.h"
#include "web/BrowserHandBox.h"
#include "web/PageHub.h"

#include <QTcpServer>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

void say(const QString& text) {
    sayOnStderr(text);
}

// Why the Alpaca port cannot be had, found before the start-up so that the
// person is not taken through it for nothing; empty when it is free.
QString alpacaPortTaken(const CommandLine& line, quint16 port, const QString& settingsFile) {
    if (port == 0) return {};
    QTcpServer probe;
    if (probe.listen(line.listenAddress, port)) return {};
    return alpacaPortRefusal(port, line.listenAddress.toString(), probe.errorString(), settingsFile);
}

// Tells when another driver holds the settings file, and on a display
// brings that driver's hand box forward, as a desktop does for a program
// started twice; a lock that cannot be had at all is only told, and the
// driver goes on.
bool settingsFileInUse(const SettingsLock& lock, const QString& settingsFile, const CommandLine& line, int& argc,
                       char** argv) {
    if (lock.state() == SettingsLock::State::Unavailable)
        say("varno-dravo: cannot lock " + lock.lockFile() + " (" + lock.failure() +
            "); another driver on the same settings file would not be noticed");
    if (lock.state() != SettingsLock::State::HeldByAnother) return false;
    const QString inUse = settingsInUseMessage(lock, settingsFile);
    say("varno-dravo: " + inUse);
    if (line.indi) tellIndiClients(inUse);
    if (!line.headless) {
        // Only for the socket: nothing is drawn.
        const QCoreApplication asking(argc, argv);
        if (bringRunningDriverForward(lock.lockFile())) say("varno-dravo: its hand box is brought forward");
    }
    return true;
}

// No display, one that cannot be opened, or no windowed library to draw
// on it: headless, unless the windows were asked for.
bool windowsCanShow(CommandLine& line, const Application* application = nullptr) {
    const QString failure = application ? application->failure : QString();
    if (line.headless || (hasDisplay() && failure.isEmpty())) return true;
    const QString none = failure.isEmpty() ? QStringLiteral("no display found") : failure;
    const QString needs = application && !application->display ? "; --windows needs them" : "; --windows needs one";
    if (line.windows) {
        say("varno-dravo: " + none + needs);
        if (line.indi) tellIndiClients(none + needs);
        return false;
    }
    say("varno-dravo: " + none + "; running headless");
    line.headless = true;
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

// Un-minimised and raised, and the modal window on top of it if there is
// one (a start-up box, the setup dialog), which has the input. A person's
// use of the window, as a click in the task bar would be.
bool bringForward(Gate& gate, WindowSystem& display, frmHandBoxT& handBox) {
    if (!handBox.visible()) return false;
    const Gate::Handler raising(gate);
    handBox.setWindowState(ui::WindowState::Normal);
    return display.raise(handBox);
}

// Once per unwritable file; posted, as the write may have come from the
// middle of an exchange. In INDI mode the box goes to the clients and to
// standard error; elsewhere standard error has it at once.
void reportWriteFailures(IniProfile& profile, QtRuntime& runtime, const CommandLine& line) {
    profile.onWriteFailure = [&runtime, headless = line.headless, indi = line.indi](const QString& reason) {
        const QString report = reason + ". The driver goes on with its settings in memory.";
        if (!indi) say("varno-dravo: " + report);
        if (!headless || indi)
            runtime.post(
                [&runtime, report] { runtime.messageBox("VARNO DRAVO error: " + report, MessageKind::Error); });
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
        std::printf("%s", qPrintable(line.showHelp ? commandLineHelp() : "varno-dravo " DRAVO_VERSION "\n"));
        return 0;
    }
    if (!windowsCanShow(line)) return 2;
    if (line.headless) prepareHeadless();

    try {
        IniProfile profile = line.settingsFile.isEmpty() ? IniProfile() : IniProfile(line.settingsFile);
        // Before anything opens, the display too: a second driver on the
        // file would write it as well.
        const SettingsLock lock(profile.filePath(kDriverId));
        if (settingsFileInUse(lock, profile.filePath(kDriverId), line, argc, argv)) return 1;
        const Application application = makeApplication(line.headless, argc, argv);
        if (!windowsCanShow(line, &application)) return 2;
        // Null headless: nothing is drawn.
        WindowSystem* const display = line.headless ? nullptr : application.display.get();
        SimulatorProcess simulator;
        std::function<QString(int)> devicePath = PortMap::resolver(profile);
        const ServedPorts ports = servedPorts(line, profile);
        for (const QString& warning : ports.warnings) say("varno-dravo: " + warning);
        // INDI clients are served without the Alpaca server.
        if (const QString taken = alpacaPortTaken(line, ports.alpaca, profile.filePath(kDriverId));
            !taken.isEmpty() && !line.indi) {
            say("varno-dravo: " + taken);
            if (display) QtRuntime(display).messageBox(taken, MessageKind::Error);
            return 1;
        }
        // The simulator starts while the driver does; its terminal is waited
        // for where it is first needed, at the latest before the driver serves.
        if (line.simulate) {
            simulator.launch(simulatorStartingAt(line, profile));
            devicePath = [&simulator](int) { return simulator.device(); };
        }
        QtSerialPort port(devicePath);
        QtRuntime runtime(display);
        ProgramLog programLog(runtime, line.settingsFile);
        LoggedSerialPort serial(port, programLog.log());
        QtDesktop desktop(display);
        Gate gate(runtime, serial);
        DriverContext ctx(runtime, profile, serial, desktop, gate);
        programLog.attach(ctx, line.verbose);
        ClientMoves moves(ctx);
        // Nobody is there to tick Connect again.
        std::optional<Relink> relink;
        if (line.headless || line.indi) relink.emplace(ctx);
        ctx.quietStart = line.quietStart;
        reportWriteFailures(profile, runtime, line);
        DriverWindows windows(ctx, line.headless);

        Subscription desktopViews;
        if (display) {
            desktopViews = ctx.addFormListener([display](ui::Form& form) { display->show(form); });
            runtime.onModal = [display](ui::Form& form, bool modal) { display->setModal(form, modal); };
        }
        const SecondStartListener secondStart(lock.lockFile(), [&] {
            return display && windows.handBox && bringForward(gate, *display, *windows.handBox);
        });
        if (!secondStart.failure().isEmpty())
            say("varno-dravo: a second start cannot bring this driver forward: " + secondStart.failure());
        // Nobody is asked: a signal is not answered at the desk. The unload
        // waits for whatever handler runs (Form_Unload asks the gate).
        SignalWatcher shutdownOnSignal([&windows] {
            if (windows.handBox) windows.handBox->Form_Unload();
        });
        const Subscription signalInput =
            gate.addClientInput([&](std::vector<int>& fds) { fds.push_back(shutdownOnSignal.descriptor()); });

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
        alpaca::AlpacaServer alpaca(ctx, {.address = line.listenAddress, .port = ports.alpaca});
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
            if (browser->start(line.listenAddress, ports.page, &error))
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
