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

    // Answers the request through send.
    void serve(const Request& request, const std::function<void(const Reply&)>& send);
    Reply handle(const Request& request);

    // Run periodically: gives up the objects of clients that went away.
    void releaseIdleClients() { clients_.releaseIdleClients(); }
    ClientRegistry& clients() { return clients_; }
    ManagementApi& management() { return management_; }

private:
    Reply route(const Request& request);
    Reply device(const Request& request, const QStringList& parts);
    Reply setup(const Request& request, const QStringList& parts);

    DriverContext& ctx_;
    TransactionCounter transactions_;
    ClientRegistry clients_;
    FocuserApi focuser_;
    ManagementApi management_;
};

}  // namespace alpaca
