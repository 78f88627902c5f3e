#pragma once

#include "driver/Focuser.h"

#include <QtGlobal>

#include <map>
#include <memory>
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
};

// Each distinct ClientID is one Focuser, created at its first request and
// released when the client disconnects or stays away too long: the moments
// a client that went away gave its object up, which is what the client count
// and the end of a client-started process hang on. A call in progress holds
// its client, so an object released during it lives until the call returns.
class ClientRegistry {
public:
    // A client silent this long is taken as gone, ms.
    static constexpr qint64 kIdleReleaseMs = 10 * 60 * 1000;

    explicit ClientRegistry(DriverContext& ctx);
    ~ClientRegistry();
    ClientRegistry(const ClientRegistry&) = delete;
    ClientRegistry& operator=(const ClientRegistry&) = delete;

    // The client's object, created at its first request; stamps the request time.
    std::shared_ptr<Client> acquire(quint32 clientId);
    // Forgets the client now; its object is destroyed by destroyReleased(),
    // once the reply to the disconnecting call is on its way.
    void release(quint32 clientId);
    void destroyReleased();
    // Releases and destroys the objects of clients silent for kIdleReleaseMs.
    void releaseIdleClients();

    bool contains(quint32 clientId) const { return clients_.contains(clientId); }
    int count() const { return int(clients_.size()); }

private:
    DriverContext& ctx_;
    std::map<quint32, std::shared_ptr<Client>> clients_;
    std::vector<std::shared_ptr<Client>> released_;
};

}  // namespace alpaca
