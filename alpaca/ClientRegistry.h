// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "driver/Focuser.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class DriverContext;

namespace alpaca {

// One client of the device API: its Focuser and what the transport keeps beside it.
struct Client {
    explicit Client(DriverContext& ctx) : focuser(ctx) {}
    Focuser focuser;
    qint64 lastRequestMs = 0;
    // A Connect posted for this client has not finished yet.
    bool connecting = false;
    // Why this client's last Connect failed, until its next read of connected tells it.
    std::optional<DriverError> connectFailure;
};

// Each distinct ClientID is one Focuser, created at its first request and
// released when the client has stayed away long enough to be taken as
// gone, which is what the client count and the end of a client-started
// process hang on. A call in progress holds its client, so an object
// released during it lives until the call returns.
class ClientRegistry {
public:
    // A linked client silent this long is taken as gone, ms.
    static constexpr qint64 kIdleReleaseMs = 10 * 60 * 1000;
    // The same for a client that is not linked, ms.
    static constexpr qint64 kUnlinkedIdleReleaseMs = 30 * 1000;

    explicit ClientRegistry(DriverContext& ctx);
    ~ClientRegistry();
    ClientRegistry(const ClientRegistry&) = delete;
    ClientRegistry& operator=(const ClientRegistry&) = delete;

    // The client's object, created at its first request; stamps the request time.
    std::shared_ptr<Client> acquire(quint32 clientId);
    // Releases and destroys the objects of clients silent for their idle time.
    void releaseIdleClients();

    bool contains(quint32 clientId) const { return clients_.contains(clientId); }
    int count() const { return int(clients_.size()); }

private:
    DriverContext& ctx_;
    std::map<quint32, std::shared_ptr<Client>> clients_;
};

}  // namespace alpaca
