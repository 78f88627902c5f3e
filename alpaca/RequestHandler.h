// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "alpaca/ClientRegistry.h"
#include "alpaca/Envelope.h"
#include "alpaca/FocuserApi.h"
#include "alpaca/ManagementApi.h"
#include "alpaca/Request.h"
#include "device/Gate.h"

#include <QStringList>

#include <functional>
#include <map>

class DriverContext;

namespace alpaca {

// Everything the Alpaca server answers, apart from HTTP and sockets: the
// device API of focuser 0, the management API and the setup pages.
class RequestHandler {
public:
    explicit RequestHandler(DriverContext& ctx);

    // Answers the request through send, at once or, for a request that
    // waits for something under way (a connection), once that has ended.
    void serve(const Request& request, const Send& send);
    // The reply when it comes at once; a reply to come later has isLater().
    Reply handle(const Request& request);

    // Pages of another part of the driver under /<area>/...: answered by
    // answer, after the same Host check as every request, with the access
    // the gate gives them. With a title, the status page links to /<area>.
    using PageAnswer = std::function<Reply(const Request&)>;
    void addPages(const QString& area, Gate::Access access, PageAnswer answer, const QString& title = {});
    void removePages(const QString& area);

    // Run periodically: gives up the objects of clients that went away.
    void releaseIdleClients() { clients_.releaseIdleClients(); }
    ClientRegistry& clients() { return clients_; }
    ManagementApi& management() { return management_; }

private:
    Reply route(const Request& request, const Send& later);
    Reply device(const Request& request, const QStringList& parts, const Send& later);
    Reply setup(const Request& request, const QStringList& parts);

    DriverContext& ctx_;
    TransactionCounter transactions_;
    ClientRegistry clients_;
    FocuserApi focuser_;
    ManagementApi management_;
    struct Pages {
        Gate::Access access;
        PageAnswer answer;
        QString title;
    };
    std::map<QString, Pages> pages_;
};

}  // namespace alpaca
