// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "alpaca/Envelope.h"
#include "alpaca/Request.h"

#include <QString>
#include <QStringList>

class DriverContext;

namespace alpaca {

// The management API: the API versions served, the server's description
// and its one configured device.
class ManagementApi {
public:
    explicit ManagementApi(DriverContext& ctx);

    // parts: the path's segments, "management" first.
    Reply call(const Request& request, const QStringList& parts, TransactionCounter& transactions);

    // The device's UniqueID, made at its first use and kept in the settings
    // store, so clients know the device again across restarts.
    QString uniqueId();

private:
    DriverContext& ctx_;
    QString uniqueId_;
};

}  // namespace alpaca
