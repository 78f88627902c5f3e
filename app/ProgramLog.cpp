// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramLog.h"

#include "core/DriverContext.h"
#include "core/SettingsStore.h"
#include "device/Gate.h"
#include "platform/QtRuntime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The run's log while it exists: Qt's message handler is the process's own.
ProgramLog* current = nullptr;
QtMessageHandler qtDefault = nullptr;

// systemd names the journal stream it gives a unit's standard error.
bool stderrIsTheJournal() {
    const QList<QByteArray> stream = qgetenv("JOURNAL_STREAM").split(':');
    struct stat st {};
    if (stream.size() != 2 || fstat(STDERR_FILENO, &st) != 0) return false;
    return stream[0] == QByteArray::number(quint64(st.st_dev)) && stream[1] == QByteArray::number(quint64(st.st_ino));
}

void writeOnStderr(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

// Qt writes its message as ever; the log has it too, the traffic lines
// aside, which it gives to their category itself. The driver runs on one
// thread: what Qt's own threads say stays on standard error.
void logQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (qtDefault)
        qtDefault(type, context, message);
    else
        writeOnStderr(qFormatLogMessage(type, context, message));
    const QCoreApplication* app = QCoreApplication::instance();
    const bool mainThread = app && QThread::currentThread() == app->thread();
    if (current && mainThread && QLatin1String(context.category) != QLatin1String("varno.traffic"))
        current->log().note(message);
}

}  // namespace

ProgramLog::ProgramLog(QtRuntime& runtime, const QString& settingsFile)
    : file_(LogFile::folder() + '/' + fileName(settingsFile)),
      log_(runtime, {.file = [this](const QString& line) { file_.write(line); },
                     .journal = stderrIsTheJournal() ? writeOnStderr : std::function<void(const QString&)>(),
                     .clockMs = [] { return QDateTime::currentMSecsSinceEpoch(); },
                     .messagesOnStderr = [&runtime] { return runtime.headless(); }}) {
    if (!file_.failure().isEmpty()) writeOnStderr("varno-dravo: no log file: " + file_.failure());
    log_.note(QStringLiteral("varno-dravo " DRAVO_VERSION " started, process %1, %2")
                  .arg(QCoreApplication::applicationPid())
                  .arg(settingsFile.isEmpty() ? QStringLiteral("the default settings file")
                                              : "settings file " + settingsFile));
    current = this;
    qtDefault = qInstallMessageHandler(logQtMessage);
}

ProgramLog::~ProgramLog() {
    log_.note(QStringLiteral("varno-dravo ended"));
    qInstallMessageHandler(qtDefault);
    current = nullptr;
}

void ProgramLog::attach(DriverContext& ctx, bool verbose) {
    ctx.log = &log_;
    log_.setDepth([&gate = ctx.gate] { return gate.handlers(); });
    log_.setVerbose(verbose || settings::read(ctx, setting::VerboseLog));
}

QString ProgramLog::fileName(const QString& settingsFile) {
    if (settingsFile.isEmpty()) return QStringLiteral("varno-dravo.log");
    return "varno-dravo-" + QFileInfo(settingsFile).completeBaseName() + ".log";
}

void sayOnStderr(const QString& text) {
    writeOnStderr(text);
    if (current) current->log().note(text);
}
