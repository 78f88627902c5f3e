#include "alpaca/ClientRegistry.h"

#include "core/DriverContext.h"
#include "platform/Runtime.h"

namespace alpaca {

ClientRegistry::ClientRegistry(DriverContext& ctx) : ctx_(ctx) {}

// The objects die after the containers are empty: a destructor may end the
// driver and must find the registry in a steady state.
ClientRegistry::~ClientRegistry() {
    auto clients = std::move(clients_);
    auto released = std::move(released_);
    clients_.clear();
    released_.clear();
}

std::shared_ptr<Client> ClientRegistry::acquire(quint32 clientId) {
    std::shared_ptr<Client>& client = clients_[clientId];
    if (!client) client = std::make_shared<Client>(ctx_);
    client->lastRequestMs = ctx_.runtime.nowMs();
    return client;
}

void ClientRegistry::release(quint32 clientId) {
    const auto it = clients_.find(clientId);
    if (it == clients_.end()) return;
    released_.push_back(std::move(it->second));
    clients_.erase(it);
}

void ClientRegistry::destroyReleased() {
    auto released = std::move(released_);
    released_.clear();
}

void ClientRegistry::releaseIdleClients() {
    const qint64 now = ctx_.runtime.nowMs();
    std::vector<std::shared_ptr<Client>> idle;
    std::erase_if(clients_, [&](auto& entry) {
        if (now - entry.second->lastRequestMs < kIdleReleaseMs) return false;
        idle.push_back(std::move(entry.second));
        return true;
    });
}

}  // namespace alpaca
