// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/Pollers.h"

#include "bench/KeepAliveClient.h"

#include <chrono>

namespace {

constexpr int kPollers = 8;
constexpr int kFirstId = 2;                                       // ClientID 1 is the client measured
constexpr auto kPollerInterval = std::chrono::milliseconds(100);  // 10 Hz each

const QByteArray kFocuser = "/api/v1/focuser/0/";

}  // namespace

Pollers::Pollers(quint16 port) {
    for (int id = kFirstId; id < kFirstId + kPollers; ++id) threads_.emplace_back([this, port, id] { poll(port, id); });
}

Pollers::~Pollers() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
}

void Pollers::poll(quint16 port, int id) {
    KeepAliveClient client(port);
    const QByteArray clientId = "ClientID=" + QByteArray::number(id);
    client.put(kFocuser + "connected", "Connected=True&" + clientId);
    while (!stop_) {
        client.get(kFocuser + "ismoving?" + clientId);
        client.get(kFocuser + "position?" + clientId);
        std::this_thread::sleep_for(kPollerInterval);
    }
}
