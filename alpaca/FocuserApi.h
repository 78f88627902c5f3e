// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "alpaca/Envelope.h"
#include "alpaca/Request.h"
#include "device/Gate.h"

#include <QString>
#include <QStringList>

class DriverContext;

namespace alpaca {

class ClientRegistry;

// The members of focuser 0 in device API v1. Each endpoint turns a request
// into a call on the client's Focuser and the Focuser's errors into Alpaca's;
// the checks (the link, the capabilities) are the Focuser's own.
class FocuserApi {
public:
    FocuserApi(DriverContext& ctx, ClientRegistry& clients);

    // HTTP 400 when the member is unknown for the request's method or a
    // parameter is missing or malformed; otherwise the JSON answer, or
    // Reply::later() when it goes through later once the running
    // connection attempt has ended.
    Reply call(const Request& request, const QString& member, TransactionCounter& transactions, const Send& later);

    // The names accepted by the action member, as supportedactions lists them.
    static QStringList supportedActions();
    // Whether the member only reads the driver's state, as its row in the
    // member table says; an unknown one is taken as a change.
    static Gate::Access access(const QString& method, const QString& member);

private:
    DriverContext& ctx_;
    ClientRegistry& clients_;
};

}  // namespace alpaca
