// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

// A registration that ends with its handle: what was subscribed (a
// listener, a source of client input) is removed when the handle is
// destroyed or reset, so a forgotten removal cannot happen. A handle that
// outlives its registry does nothing.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }

private:
    std::function<void()> cancel_;
};

// Callables of one signature, each there while its Subscription lives,
// called in the order they came. The poll loop's waits gather client input
// through one, so a call copies nothing.
template <typename... Args>
class Subscribers {
public:
    using Entry = std::function<void(Args...)>;

    Subscription add(Entry entry) {
        const int id = shared_->next++;
        shared_->entries.emplace(id, Slot{std::move(entry), false});
        return Subscription([weak = std::weak_ptr(shared_), id] {
            if (const auto shared = weak.lock()) shared->remove(id);
        });
    }

    // Each one there when the call began and not removed before its turn
    // comes: one may remove itself or another on the way, or end the
    // registry.
    void call(Args... args) const {
        const std::shared_ptr<Shared> shared = shared_;
        const int end = shared->next;
        ++shared->calling;
        for (auto it = shared->entries.begin(); it != shared->entries.end() && it->first < end; ++it)
            if (!it->second.removed) it->second.entry(args...);
        if (--shared->calling == 0) shared->sweep();
    }

private:
    struct Slot {
        Entry entry;
        bool removed;
    };
    // Removed during a call, an entry stays (it may be the one running)
    // until the outermost call has ended.
    struct Shared {
        std::map<int, Slot> entries;
        int next = 0;
        int calling = 0;
        bool swept = true;
        void remove(int id) {
            const auto it = entries.find(id);
            if (it == entries.end()) return;
            if (calling == 0) {
                entries.erase(it);
                return;
            }
            it->second.removed = true;
            swept = false;
        }
        void sweep() {
            if (std::exchange(swept, true)) return;
            std::erase_if(entries, [](const auto& e) { return e.second.removed; });
        }
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};
