// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <utility>

// Lets work queued for later (posted to the event loop, waiting for a
// connection attempt) see whether the object that queued it still exists:
// the object holds a Lifetime, and the work it queues is guarded by it.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // The work, made to do nothing once this Lifetime has ended.
    template <typename Work>
    auto guard(Work work) const {
        return [alive = std::weak_ptr<const int>(token_), work = std::move(work)](auto&&... args) mutable {
            if (!alive.expired()) work(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};
