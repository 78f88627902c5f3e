// SPDX-License-Identifier: GPL-3.0-or-later
// What the gate runs, and when, of the work that arrives while device work
// waits, on virtual time: a halt goes ahead of the changes held with it.

#include "device/Gate.h"
#include "support/TestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kLateMs = 1500;  // a late controller's reply: every change held here waits this long too

struct HeldWork {
    TestDriver d;
    QStringList ran;  // "<name>@<virtual ms>", in the order it ran

    // Work named "halt..." comes as a halt; any other is a change that
    // waits for the controller itself, as a stored position's save does.
    void arrive(const QString& name) {
        const bool halt = name.startsWith("halt");
        d.gate.admit(halt ? Gate::Access::Halt : Gate::Access::Changes, [this, name, halt] {
            ran << name + "@" + QString::number(d.runtime.nowMs());
            if (!halt) d.gate.wait(kLateMs);
        });
    }
};

TEST(Gate, AHaltGoesAheadOfTheChangesHeldWithIt) {
    struct Case {
        const char* what;
        // What arrives at the device's wait, then at each wait that follows.
        std::vector<QStringList> arrivals;
        QStringList expected;
    };
    const Case cases[] = {
        {"a halt behind three changes", {{"a", "b", "halt", "c"}}, {"halt@1500", "a@1500", "b@3000", "c@4500"}},
        {"a halt during a held change's own wait", {{"a", "b"}, {"halt"}}, {"a@1500", "halt@3000", "b@3000"}},
        {"two halts, in their order", {{"a", "halt1", "b", "halt2"}}, {"halt1@1500", "halt2@1500", "a@1500", "b@3000"}},
    };
    for (const Case& c : cases) {
        HeldWork t;
        for (const QStringList& batch : c.arrivals)
            t.d.runtime.clientInput.push_back([&t, batch] {
                for (const QString& name : batch) t.arrive(name);
            });
        t.d.gate.wait(kLateMs);
        t.d.run(10 * kLateMs);
        EXPECT_EQ(t.ran, c.expected) << c.what;
    }
}

// Changes left for the main loop after a wait do not keep a halt waiting.
TEST(Gate, AHaltThatFindsNothingWaitingRunsAtOnce) {
    HeldWork t;
    t.d.runtime.clientInput.push_back([&t] { t.arrive("a"); });
    t.d.gate.wait(kLateMs);
    t.arrive("halt");
    EXPECT_EQ(t.ran, (QStringList{"halt@1500"}));
    t.d.run(10 * kLateMs);
    EXPECT_EQ(t.ran, (QStringList{"halt@1500", "a@1500"}));
}

}  // namespace
