// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/DiscoveryResponder.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>

namespace alpaca {

namespace {

const QByteArray kDiscoveryMessage = QByteArrayLiteral("alpacadiscovery1");

}  // namespace

DiscoveryResponder::DiscoveryResponder(const QHostAddress& httpAddress, quint16 alpacaPort, QObject* parent)
    : QObject(parent), httpAddress_(httpAddress), alpacaPort_(alpacaPort) {
    // Discovery answers the local network itself. Without this, binding asks
    // the system's proxy settings first (libproxy, on a thread of its own),
    // at every start.
    socket_.setProxy(QNetworkProxy::NoProxy);
    connect(&socket_, &QUdpSocket::readyRead, this, &DiscoveryResponder::answerPending);
}

bool DiscoveryResponder::answers(const QHostAddress& httpAddress, const QHostAddress& requester) {
    return !httpAddress.isLoopback() || requester.isLoopback();
}

// Shared, so other Alpaca servers on this computer can answer as well.
bool DiscoveryResponder::start(quint16 port, QString* error) {
    const QHostAddress address(QHostAddress::AnyIPv4);
    if (socket_.bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) return true;
    if (error)
        *error = "Alpaca discovery is off: UDP port " + QString::number(port) + " on " + address.toString() +
                 " cannot be used (" + socket_.errorString() + ")";
    return false;
}

void DiscoveryResponder::answerPending() {
    const QByteArray reply = "{\"AlpacaPort\":" + QByteArray::number(alpacaPort_) + "}";
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_.receiveDatagram();
        if (datagram.data().startsWith(kDiscoveryMessage) && answers(httpAddress_, datagram.senderAddress()))
            socket_.writeDatagram(reply, datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

}  // namespace alpaca
