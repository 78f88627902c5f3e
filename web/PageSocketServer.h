#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QWebSocketServer>

#include <map>
#include <vector>

class QTcpSocket;
class QWebSocket;
class QWebSocketCorsAuthenticator;

namespace web {

class PageHub;

// The pages' WebSockets, on a port of their own beside the HTTP server,
// handed to the hub. A socket opened by a page of another site (its
// Origin names neither this computer nor the HTTP server's port) is
// refused in the handshake, as is one whose Host names another computer.
// Connections past kMaxPages and messages past kMaxMessageBytes are
// refused too.
class PageSocketServer : public QObject {
public:
    static constexpr int kMaxPages = 32;
    static constexpr int kMaxMessageBytes = 64 * 1024;

    // pagePort: the HTTP port the pages come from.
    PageSocketServer(PageHub& hub, quint16 pagePort, QObject* parent = nullptr);
    ~PageSocketServer() override;

    // false, with the reason in error, when the address or port cannot be had.
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const { return tcp_.serverPort(); }
    // Adds where page input arrives: the listener and the open connections.
    void addDescriptors(std::vector<int>& fds) const;

    // Whether a socket's handshake may go on: Origin and Host as sent,
    // empty when not sent (a client that is no browser names no page).
    static bool fromOwnPage(const QString& origin, const QString& host, quint16 pagePort);

private:
    void accept();
    void opened();
    void checkOrigin(QWebSocketCorsAuthenticator* authenticator);

    PageHub& hub_;
    quint16 pagePort_;
    QTcpServer tcp_;
    QWebSocketServer sockets_;
    // The TCP connections under the page sockets, for their descriptors.
    std::vector<QPointer<QTcpSocket>> connections_;
    std::map<QWebSocket*, int> pages_;
};

}  // namespace web
