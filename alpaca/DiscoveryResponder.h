// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>

namespace alpaca {

// Alpaca discovery: answers the datagram "alpacadiscovery1" (with any
// reserved bytes after it) with {"AlpacaPort":N}, sent back to whoever asked
// and can reach the HTTP server.
class DiscoveryResponder : public QObject {
public:
    DiscoveryResponder(const QHostAddress& httpAddress, quint16 alpacaPort, QObject* parent = nullptr);

    // Listens on every IPv4 interface, where broadcasts arrive, those of
    // this computer's own clients to 127.255.255.255 too. false, with the
    // reason in error, when the port cannot be had.
    bool start(quint16 port, QString* error);
    quint16 port() const { return socket_.localPort(); }
    int descriptor() const { return int(socket_.socketDescriptor()); }

    // A server listening on loopback is reachable from this computer only,
    // so only its own requests get an answer.
    static bool answers(const QHostAddress& httpAddress, const QHostAddress& requester);

private:
    void answerPending();

    QUdpSocket socket_;
    QHostAddress httpAddress_;
    quint16 alpacaPort_;
};

}  // namespace alpaca
