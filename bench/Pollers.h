// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <atomic>
#include <thread>
#include <vector>

// Eight Alpaca clients (ClientID 2 to 9), an observatory's programs beside
// the one measured: each links and then reads IsMoving and Position ten
// times a second, on a thread and a keep-alive connection of its own,
// until they go.
class Pollers {
public:
    explicit Pollers(quint16 port);
    ~Pollers();
    Pollers(const Pollers&) = delete;
    Pollers& operator=(const Pollers&) = delete;

private:
    void poll(quint16 port, int id);

    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};
