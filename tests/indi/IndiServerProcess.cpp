// SPDX-License-Identifier: GPL-3.0-or-later
#include "indi/IndiServerProcess.h"

#include "e2e/RealTime.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpSocket>

#include <csignal>

IndiServerProcess::~IndiServerProcess() {
    if (server_.state() != QProcess::NotRunning) terminate();
    if (const qint64 pid = driverPid(); pid > 0 && !processEnded(pid, kWaitMs)) ::kill(pid_t(pid), SIGKILL);
}

bool IndiServerProcess::start(const QString& home, const QString& driverOptions) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", binDir() + "/app:" + env.value("PATH"));
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home);
    env.insert("VARNO_DRAVO_OPTIONS", driverOptions);
    server_.setProcessEnvironment(env);
    server_.start("indiserver", {"-v", "-p", QString::number(kPort), "indi_varno_dravo"});
    return server_.waitForStarted(kWaitMs);
}

bool IndiServerProcess::terminate() {
    server_.terminate();
    if (server_.waitForFinished(kWaitMs)) return true;
    server_.kill();
    server_.waitForFinished(kWaitMs);
    return false;
}

qint64 IndiServerProcess::driverPid() {
    static const QRegularExpression pid("indi_varno_dravo: pid=(\\d+)");
    const QRegularExpressionMatch match = pid.match(log());
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

QString IndiServerProcess::log() {
    return log_ += QString::fromLocal8Bit(server_.readAllStandardError());
}

// A process that has ended but not been waited for yet is a zombie: state Z.
bool processEnded(qint64 pid, int timeoutMs) {
    return waitFor(
        [pid] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) return true;
            const QByteArray fields = stat.readAll();
            return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
        },
        timeoutMs);
}

namespace {

QString alpacaValue(int port, const QByteArray& request) {
    constexpr int kAnswerMs = 10'000;
    QTcpSocket http;
    http.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!http.waitForConnected(kAnswerMs)) return {};
    http.write(request);
    QByteArray reply;
    while (http.waitForReadyRead(kAnswerMs)) reply += http.readAll();
    static const QRegularExpression value("\"Value\":([^,}]*)");
    const QRegularExpressionMatch match = value.match(QString::fromUtf8(reply));
    return match.hasMatch() ? match.captured(1) : QString();
}

const QByteArray kClient = "ClientID=7&ClientTransactionID=1";

QByteArray path(const QString& member) {
    return "/api/v1/focuser/0/" + member.toLatin1();
}

}  // namespace

QString alpacaGet(int port, const QString& member) {
    return alpacaValue(port, "GET " + path(member) + "?" + kClient +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

QString alpacaPut(int port, const QString& member, const QByteArray& form) {
    const QByteArray body = form.isEmpty() ? kClient : form + "&" + kClient;
    return alpacaValue(port, "PUT " + path(member) +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
}
