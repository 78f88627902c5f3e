// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/KeepAliveClient.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

// Longest wait for the server; a link alone takes about 5 s, and half a
// minute with a controller that answers 1.5 s late.
constexpr int kAnswerMs = 60000;
constexpr int kConnectMs = 5000;

const QByteArray kHeaderEnd = QByteArrayLiteral("\r\n\r\n");

qsizetype contentLength(const QByteArray& head) {
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.toLower().startsWith("content-length:")) return trimmed.mid(15).trimmed().toLongLong();
    }
    return 0;
}

}  // namespace

QJsonValue HttpResponse::value() const {
    return QJsonDocument::fromJson(body).object().value("Value");
}

KeepAliveClient::KeepAliveClient(quint16 port) : port_(port) {}

HttpResponse KeepAliveClient::get(const QByteArray& pathAndQuery) {
    return exchange("GET " + pathAndQuery + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

HttpResponse KeepAliveClient::put(const QByteArray& path, const QByteArray& form) {
    return exchange("PUT " + path +
                    " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                    QByteArray::number(form.size()) + "\r\n\r\n" + form);
}

void KeepAliveClient::ensureConnected() {
    if (socket_.state() == QAbstractSocket::ConnectedState) return;
    socket_.abort();
    received_.clear();
    socket_.connectToHost(QHostAddress::LocalHost, port_);
    if (!socket_.waitForConnected(kConnectMs))
        throw std::runtime_error("cannot connect to port " + std::to_string(port_));
    // Small requests go out at once instead of waiting for an acknowledgement.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void KeepAliveClient::readMore() {
    if (!socket_.waitForReadyRead(kAnswerMs))
        throw std::runtime_error("no answer from port " + std::to_string(port_) + ": " +
                                 socket_.errorString().toStdString());
    received_ += socket_.readAll();
}

HttpResponse KeepAliveClient::exchange(const QByteArray& request) {
    ensureConnected();
    socket_.write(request);
    socket_.flush();
    qsizetype headEnd = -1;
    while ((headEnd = received_.indexOf(kHeaderEnd)) < 0) readMore();
    const QByteArray head = received_.left(headEnd);
    const qsizetype bodyStart = headEnd + kHeaderEnd.size();
    const qsizetype length = contentLength(head);
    while (received_.size() < bodyStart + length) readMore();
    HttpResponse response{head.mid(9, 3).toInt(), received_.mid(bodyStart, length)};
    received_.remove(0, bodyStart + length);
    return response;
}
