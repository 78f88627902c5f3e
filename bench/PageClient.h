// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QList>
#include <QWebSocket>

#include <functional>

// One hand box page as a browser opens it, without the browser: the
// page's WebSocket to the program, with the page's own Origin. For the
// thread that made it; it serves that thread's events while it waits.
class PageClient {
public:
    // httpPort: the program's HTTP port, from whose /handbox the socket's
    // port is read. Throws std::runtime_error when the page does not open.
    explicit PageClient(quint16 httpPort);

    void send(const QJsonObject& message);
    // Waits until a message received fits, and takes the messages up to
    // it; false when none fits in time.
    bool waitFor(const std::function<bool(const QJsonObject&)>& fits, int timeoutMs);
    // Messages received and not yet taken.
    int pending() const { return int(received_.size()); }

private:
    QWebSocket socket_;
    QList<QJsonObject> received_;
};
