// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <map>
#include <vector>

namespace web {

class PageConnection;
class PageHub;

// The pages' WebSockets, on a port of their own beside the HTTP server,
// handed to the hub. A socket opened by a page of another site (its
// Origin names neither this computer nor the HTTP server's port) is
// refused in the handshake, as is one whose Host names another computer.
// Messages past kMaxMessageBytes close their page.
//
// Newcomers are treated as the Alpaca server treats them: at kMaxPages
// connections, or kMaxPagesPerAddress from the newcomer's address, the
// one silent longest that holds no button (an idle page, or one still in
// its handshake) is closed for it; a newcomer finding every one holding a
// button is turned away.
class PageSocketServer : public QObject {
public:
    static constexpr int kMaxPages = 32;
    static constexpr int kMaxPagesPerAddress = 8;  // a person's tabs on one computer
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
    static constexpr int kNoPage = -1;

    void accept();
    bool makeRoomFor(const QHostAddress& peer);
    bool closeLongestSilent(const QHostAddress* from);
    void opened(PageConnection& connection);
    void gone(PageConnection& connection);
    void finished(PageConnection& connection);

    PageHub& hub_;
    quint16 pagePort_;
    QTcpServer tcp_;
    // Each connection and its page in the hub, kNoPage before its handshake.
    std::map<PageConnection*, int> connections_;
};

}  // namespace web
