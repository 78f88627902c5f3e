#pragma once

#include "alpaca/ClientRegistry.h"
#include "alpaca/Envelope.h"
#include "alpaca/FocuserApi.h"
#include "alpaca/ManagementApi.h"
#include "alpaca/Request.h"

#include <QStringList>

#include <functional>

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
};

}  // namespace alpaca
