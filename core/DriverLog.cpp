// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DriverLog.h"

#include <QDateTime>

namespace {

// A line keeps to one line, and shows what it holds that cannot be read.
QString oneLine(const QString& text) {
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n')
            line += u' ';
        else if (c.category() == QChar::Other_Control)
            line += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            line += c;
    }
    return line;
}

QString prefix(MessageKind kind) {
    switch (kind) {
    case MessageKind::Warning: return QStringLiteral("warning: ");
    case MessageKind::Error: return QStringLiteral("error: ");
    case MessageKind::Trail:
    case MessageKind::Info: break;
    }
    return QStringLiteral("message: ");
}

}  // namespace

DriverLog::DriverLog(Runtime& runtime, Outputs outputs)
    : runtime_(runtime), outputs_(std::move(outputs)),
      traffic_([this](const QString& line) { trafficLine(line); }, [this] { return depth_ ? depth_() : 0; }),
      messageListener_(
          runtime_.addMessageListener([this](const QString& text, MessageKind kind) { message(text, kind); })) {}

DriverLog::~DriverLog() {
    traffic_.flush();
}

void DriverLog::serial(const QString& text) {
    if (!verbose_) return;
    traffic_.cut();
    write("serial " + text, true);
}

// Open traffic lines go first: they began before it.
void DriverLog::note(const QString& text) {
    traffic_.cut();
    write(text, false);
}

void DriverLog::message(const QString& text, MessageKind kind) {
    traffic_.cut();
    write(prefix(kind) + text, !(outputs_.messagesOnStderr && outputs_.messagesOnStderr()));
}

void DriverLog::trafficLine(const QString& line) {
    qCDebug(lcTraffic).noquote() << line;
    if (verbose_) write("traffic: " + line, true);
}

void DriverLog::write(const QString& text, bool toJournal) {
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(outputs_.clockMs()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QString line = stamp + u' ' + oneLine(text);
    if (outputs_.file) outputs_.file(line);
    if (toJournal && outputs_.journal) outputs_.journal(line);
}
