// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "e2e/RealTime.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

#include <functional>
#include <vector>

// One hand box page as a browser opens it, without the browser: the page's
// WebSocket to the program, with the page's own Origin, and what it was
// sent. It serves events while it waits.
class PageSocket {
public:
    static constexpr int kOpenMs = 10000;  // the handshake and the forms

    PageSocket() {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            received.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
        });
    }

    // Opens the socket and waits for the forms; false when they do not come.
    bool open(quint16 socketPort, quint16 httpPort) {
        QNetworkRequest request(QUrl("ws://127.0.0.1:" + QString::number(socketPort) + "/"));
        request.setRawHeader("Origin", "http://127.0.0.1:" + QByteArray::number(httpPort));
        socket.open(request);
        return waitFor([](const QJsonObject& m) { return m["type"] == "forms"; }, kOpenMs);
    }

    void send(const QJsonObject& message) {
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        socket.flush();
    }
    // Input on a control of the hand box.
    void input(const char* type, const char* control) {
        send({{"type", type}, {"form", "frmHandBoxT"}, {"control", control}});
    }

    // Whether a message received so far fits; waits for one until timeoutMs.
    bool waitFor(const std::function<bool(const QJsonObject&)>& fits, int timeoutMs) {
        return ::waitFor(
            [&] {
                for (const QJsonObject& m : received)
                    if (fits(m)) return true;
                return false;
            },
            timeoutMs);
    }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    // Waits for the connection to be closed by the other side.
    bool closedWithin(int timeoutMs) {
        return ::waitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }

    QWebSocket socket;
    std::vector<QJsonObject> received;
};

// The port of the page's WebSocket, as the program's /handbox names it; 0
// when it names none.
inline quint16 pageSocketPort(quint16 httpPort, int timeoutMs) {
    QTcpSocket http;
    http.connectToHost("127.0.0.1", httpPort);
    http.write("GET /handbox HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(httpPort) +
               "\r\nConnection: close\r\n\r\n");
    QByteArray page;
    waitFor(
        [&] {
            page += http.readAll();
            return http.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    page += http.readAll();
    static const QRegularExpression port("data-socket-port=\"(\\d+)\"");
    const QRegularExpressionMatch match = port.match(QString::fromUtf8(page));
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}
