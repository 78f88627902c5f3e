// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/PageClient.h"

#include "bench/KeepAliveClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

#include <stdexcept>

namespace {

constexpr int kOpenMs = 30000;  // the handshake, under valgrind too

}  // namespace

PageClient::PageClient(quint16 httpPort) {
    KeepAliveClient http(httpPort);
    static const QRegularExpression socketPort("data-socket-port=\"(\\d+)\"");
    const QRegularExpressionMatch match = socketPort.match(QString::fromUtf8(http.get("/handbox").body));
    if (!match.hasMatch()) throw std::runtime_error("the program serves no hand box page");
    QObject::connect(&socket_, &QWebSocket::textMessageReceived,
                     [this](const QString& text) { received_ << QJsonDocument::fromJson(text.toUtf8()).object(); });
    QNetworkRequest request(QUrl("ws://127.0.0.1:" + match.captured(1) + "/"));
    request.setRawHeader("Origin", "http://127.0.0.1:" + QByteArray::number(httpPort));
    socket_.open(request);
    if (!waitFor([](const QJsonObject& m) { return m["type"] == "forms"; }, kOpenMs))
        throw std::runtime_error("the hand box page's socket did not open: " + socket_.errorString().toStdString());
}

void PageClient::send(const QJsonObject& message) {
    socket_.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    socket_.flush();
}

bool PageClient::waitFor(const std::function<bool(const QJsonObject&)>& fits, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        for (qsizetype i = 0; i < received_.size(); ++i) {
            if (!fits(received_[i])) continue;
            received_.remove(0, i + 1);
            return true;
        }
        if (deadline.hasExpired() || socket_.state() == QAbstractSocket::UnconnectedState) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}
