#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUdpSocket>

namespace alpaca {

// Alpaca discovery: answers the datagram "alpacadiscovery1" with
// {"AlpacaPort":N}, sent back to whoever asked.
class DiscoveryResponder : public QObject {
public:
    explicit DiscoveryResponder(quint16 alpacaPort, QObject* parent = nullptr);

    // Listens where the HTTP server does: on its loopback address, or, for
    // any other address, on every IPv4 interface, where broadcasts arrive.
    // false, with the reason in error, when the port cannot be had.
    bool start(const QHostAddress& httpAddress, quint16 port, QString* error);
    quint16 port() const { return socket_.localPort(); }

    static QHostAddress listenAddressFor(const QHostAddress& httpAddress);

private:
    void answerPending();

    QUdpSocket socket_;
    quint16 alpacaPort_;
};

}  // namespace alpaca
