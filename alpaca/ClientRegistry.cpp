// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/ClientRegistry.h"

#include "core/DriverContext.h"
#include "platform/Runtime.h"

namespace alpaca {

ClientRegistry::ClientRegistry(DriverContext& ctx) : ctx_(ctx) {}

// The objects die after the map is empty: a destructor may end the driver
// and must find the registry in a steady state.
ClientRegistry::~ClientRegistry() {
    auto clients = std::move(clients_);
    clients_.clear();
}

std::shared_ptr<Client> ClientRegistry::acquire(quint32 clientId) {
    std::shared_ptr<Client>& client = clients_[clientId];
    if (!client) client = std::make_shared<Client>(ctx_);
    client->lastRequestMs = ctx_.runtime.nowMs();
    return client;
}

void ClientRegistry::releaseIdleClients() {
    const qint64 now = ctx_.runtime.nowMs();
    std::vector<std::shared_ptr<Client>> idle;
    std::erase_if(clients_, [&](auto& entry) {
        const qint64 idleMs = entry.second->focuser.linked() ? kIdleReleaseMs : kUnlinkedIdleReleaseMs;
        if (now - entry.second->lastRequestMs < idleMs) return false;
        idle.push_back(std::move(entry.second));
        return true;
    });
}

}  // namespace alpaca
