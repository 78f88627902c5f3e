// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Subscription.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Listeners that come and go while they are being told.
TEST(Subscribers, EachIsToldWhileItsHandleLivesEvenWhenOneRemovesAnotherMidCall) {
    Subscribers<int> subscribers;
    std::vector<int> told;
    std::optional<Subscription> second;
    Subscription first = subscribers.add([&](int n) {
        told.push_back(n);
        second.reset();
    });
    second = subscribers.add([&](int n) { told.push_back(10 * n); });
    Subscription third;
    Subscription last = subscribers.add([&](int n) {
        told.push_back(100 * n);
        // Added during the call: told from the next one on.
        third = subscribers.add([&](int m) { told.push_back(1000 * m); });
        last.reset();
    });
    subscribers.call(1);
    subscribers.call(2);
    EXPECT_EQ(told, (std::vector<int>{1, 100, 2, 2000}));
}

TEST(Subscribers, AHandleThatOutlivesItsRegistryDoesNothing) {
    Subscription kept;
    {
        Subscribers<> subscribers;
        kept = subscribers.add([] {});
    }
    kept.reset();
    SUCCEED();
}

}  // namespace
