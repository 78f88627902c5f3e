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
// called in the order they came.
template <typename... Args>
class Subscribers {
public:
    using Entry = std::function<void(Args...)>;

    Subscription add(Entry entry) {
        const int id = next_++;
        entries_->emplace(id, std::move(entry));
        return Subscription([weak = std::weak_ptr(entries_), id] {
            if (const auto entries = weak.lock()) entries->erase(id);
        });
    }

    // Each one there when the call began and still there when its turn
    // comes: one may remove itself or another on the way.
    void call(Args... args) const {
        const auto entries = entries_;
        const int end = next_;
        for (auto it = entries->begin(); it != entries->end() && it->first < end;) {
            const int id = it->first;
            const Entry entry = it->second;
            entry(args...);
            it = entries->upper_bound(id);
        }
    }

private:
    std::shared_ptr<std::map<int, Entry>> entries_ = std::make_shared<std::map<int, Entry>>();
    int next_ = 0;
};
