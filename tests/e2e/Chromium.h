// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A headless Chromium of the test's own, with a fresh profile, driven over
// its DevTools protocol on a WebSocket: commands answered by id, events
// kept until a test waits for them.

#include "e2e/RealTime.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebSocket>

#include <unistd.h>

// The browser on PATH under one of Debian's names; empty when none is there.
inline QString findChromium() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return {};
}

// The answer to one command: its result, or why there is none.
struct CdpReply {
    QJsonObject result;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

class Chromium {
public:
    Chromium() = default;
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;
    ~Chromium() { stop(); }

    // Starts the browser and connects to it; empty on success, else what
    // went wrong.
    QString start(const QString& program, int timeoutMs) {
        if (!profile_.isValid()) return QStringLiteral("no temporary folder for the browser profile");
        QStringList arguments{"--headless",
                              "--disable-gpu",
                              "--disable-quic",
                              "--no-first-run",
                              "--disable-background-networking",
                              "--disable-component-update",
                              "--disable-sync",
                              "--remote-debugging-port=0",
                              "--user-data-dir=" + profile_.path()};
        // Chromium refuses to run as root inside its own sandbox.
        if (geteuid() == 0) arguments << "--no-sandbox";
        arguments << "about:blank";
        process_.setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { log_ += process_.readAllStandardError(); });
        process_.start(program, arguments);
        if (!process_.waitForStarted(timeoutMs)) return "cannot start " + program + ": " + process_.errorString();

        // With port 0 the browser picks a free port and writes it, and its
        // socket's path, to DevToolsActivePort once it listens.
        QString address;
        const bool listens = waitFor(
            [&] {
                QFile file(profile_.filePath("DevToolsActivePort"));
                if (!file.open(QIODevice::ReadOnly)) return false;
                const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
                if (lines.size() < 2 || lines[0].toInt() <= 0) return false;
                address = "ws://127.0.0.1:" + lines[0].trimmed() + lines[1].trimmed();
                return true;
            },
            timeoutMs);
        if (!listens) {
            return process_.state() == QProcess::NotRunning ? QStringLiteral("the browser ended at start-up")
                                                            : QStringLiteral("the browser wrote no DevToolsActivePort");
        }

        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& text) { received(text); });
        socket_.open(QUrl(address));
        if (!waitFor([&] { return socket_.state() == QAbstractSocket::ConnectedState; }, timeoutMs))
            return "cannot connect to " + address + ": " + socket_.errorString();
        return {};
    }

    // Sends one command, to the browser or to an attached page's session,
    // and waits for its answer.
    CdpReply call(const QString& method, const QJsonObject& params, const QString& session, int timeoutMs) {
        if (socket_.state() != QAbstractSocket::ConnectedState) return {{}, method + ": not connected to the browser"};
        const int id = ++lastId_;
        QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
        if (!session.isEmpty()) message["sessionId"] = session;
        socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        QJsonObject answer;
        const bool answered = waitFor(
            [&] {
                for (qsizetype i = 0; i < answers_.size(); ++i) {
                    if (answers_[i]["id"].toInt() != id) continue;
                    answer = answers_.takeAt(i);
                    return true;
                }
                return socket_.state() != QAbstractSocket::ConnectedState;
            },
            timeoutMs);
        if (!answered) return {{}, method + ": no answer within " + QString::number(timeoutMs) + " ms"};
        if (answer.isEmpty()) return {{}, method + ": the browser closed the connection"};
        if (answer.contains("error"))
            return {{}, method + ": " + QString::fromUtf8(QJsonDocument(answer["error"].toObject()).toJson())};
        return {answer["result"].toObject(), {}};
    }

    // Forgets the events of a session received so far, so that a wait after
    // an action sees only what the action caused.
    void forgetEvents(const QString& session) {
        events_.removeIf([&](const QJsonObject& event) { return event["sessionId"].toString() == session; });
    }

    // Waits for an event of a session and takes it.
    bool waitForEvent(const QString& method, const QString& session, int timeoutMs, QJsonObject* params = nullptr) {
        return waitFor(
            [&] {
                for (qsizetype i = 0; i < events_.size(); ++i) {
                    if (events_[i]["method"].toString() != method || events_[i]["sessionId"].toString() != session)
                        continue;
                    const QJsonObject event = events_.takeAt(i);
                    if (params) *params = event["params"].toObject();
                    return true;
                }
                return false;
            },
            timeoutMs);
    }

    // The events of a session received so far, oldest first.
    QList<QJsonObject> events(const QString& session) const {
        QList<QJsonObject> mine;
        for (const QJsonObject& event : events_)
            if (event["sessionId"].toString() == session) mine << event;
        return mine;
    }

    // Asks the browser to close, and ends it only if it does not; true when
    // it closed by itself.
    bool stop(int timeoutMs = 10000) {
        if (process_.state() == QProcess::NotRunning) return true;
        if (socket_.state() == QAbstractSocket::ConnectedState) call("Browser.close", {}, {}, timeoutMs);
        socket_.abort();
        if (process_.waitForFinished(timeoutMs)) return true;
        process_.terminate();
        if (!process_.waitForFinished(timeoutMs)) {
            process_.kill();
            process_.waitForFinished(timeoutMs);
        }
        return false;
    }

    // The end of the browser's standard error, for failure messages.
    QString logTail(qsizetype chars = 4000) const { return QString::fromLocal8Bit(log_.right(chars)); }

private:
    void received(const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.contains("id"))
            answers_ << message;
        else if (message.contains("method"))
            events_ << message;
    }

    QTemporaryDir profile_;
    QProcess process_;
    QWebSocket socket_;
    QByteArray log_;
    QList<QJsonObject> answers_;
    QList<QJsonObject> events_;
    int lastId_ = 0;
};
