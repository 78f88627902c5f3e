// SPDX-License-Identifier: GPL-3.0-or-later
// What the device sends again: a property the clients have, when what they
// were given of it changed, with its limits when those changed.

#include "indi/SentRecord.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>

using indi::Kind;
using indi::SentRecord;
using indi::State;
using indi::Vector;
using Change = SentRecord::Change;

namespace {

struct Vectors {
    Vector number{.kind = Kind::Number, .name = "N", .elements = {{.name = "a", .max = 10}, {.name = "b", .max = 10}}};
    Vector toggle{.kind = Kind::Switch, .name = "S", .elements = {{.name = "on"}, {.name = "off", .on = true}}};
    Vector text{.kind = Kind::Text, .name = "T", .elements = {{.name = "t", .text = "/dev/ttyUSB0"}}};
};

// The change found for each vector, in order; None for those left out.
std::vector<Change> changes(SentRecord& record) {
    std::vector<Change> found;
    record.forEachChanged([&](Vector&, Change change) { found.push_back(change); });
    return found;
}

struct Case {
    const char* what;
    std::function<void(Vectors&)> change;
    Change expected;
};

class SentRecordChange : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(SentRecordChange, IsFoundOnTheVectorThatChanged) {
    Vectors v;
    SentRecord record({&v.number, &v.toggle, &v.text});
    for (Vector* vector : {&v.number, &v.toggle, &v.text}) record.define(*vector);
    ASSERT_TRUE(changes(record).empty());

    GetParam().change(v);
    std::vector<Change> found;
    record.forEachChanged([&](Vector& vector, Change change) {
        found.push_back(change);
        record.sent(vector, change == Change::ValuesAndLimits);
    });
    if (GetParam().expected == Change::None) {
        EXPECT_TRUE(found.empty());
    } else {
        EXPECT_EQ(found, std::vector<Change>{GetParam().expected});
    }
    EXPECT_TRUE(changes(record).empty()) << "sent once, the change is no longer new";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SentRecordChange,
    ::testing::Values(Case{"a number", [](Vectors& v) { v.number.elements[1].value = 3; }, Change::Values},
                      Case{"a state", [](Vectors& v) { v.toggle.state = State::Busy; }, Change::Values},
                      Case{"a switch", [](Vectors& v) { v.toggle.select("on"); }, Change::Values},
                      Case{"a text", [](Vectors& v) { v.text.elements[0].text = "/dev/ttyUSB1"; }, Change::Values},
                      Case{"a limit", [](Vectors& v) { v.number.elements[0].max = 11; }, Change::ValuesAndLimits},
                      // The wire writes them apart.
                      Case{"0 to -0", [](Vectors& v) { v.number.elements[0].value = -0.0; }, Change::Values},
                      Case{"the same number", [](Vectors& v) { v.number.elements[0].value = 0; }, Change::None},
                      // Not what a switch carries: the clients would be given nothing new.
                      Case{"a switch's number", [](Vectors& v) { v.toggle.elements[0].value = 1; }, Change::None}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(SentRecord, APropertyTheClientsDoNotHaveIsNeverChanged) {
    Vectors v;
    SentRecord record({&v.number, &v.toggle});
    v.number.elements[0].value = 5;
    EXPECT_TRUE(changes(record).empty());

    record.define(v.number);
    record.define(v.toggle);
    record.remove(v.number);
    v.number.elements[0].value = 6;
    EXPECT_FALSE(record.defined(v.number));
    EXPECT_TRUE(changes(record).empty());
}

TEST(SentRecord, LimitsSentWithoutTheirChangeAreStillToSend) {
    Vectors v;
    SentRecord record({&v.number});
    record.define(v.number);
    v.number.elements[0].max = 20;
    record.sent(v.number, false);
    EXPECT_EQ(changes(record), std::vector<Change>{Change::ValuesAndLimits});
    record.sent(v.number, true);
    EXPECT_TRUE(changes(record).empty());
}

TEST(SentRecord, ANumberThatIsNoNumberIsNotSentAgainAndAgain) {
    Vectors v;
    SentRecord record({&v.number});
    v.number.elements[0].value = std::numeric_limits<double>::quiet_NaN();
    record.define(v.number);
    v.number.elements[0].value = std::nan("1");
    EXPECT_TRUE(changes(record).empty());
}

TEST(SentRecord, ElementsComeAndGoWithTheirLimits) {
    Vectors v;
    SentRecord record({&v.toggle});
    record.define(v.toggle);
    v.toggle.elements.push_back({.name = "third"});
    EXPECT_EQ(changes(record), std::vector<Change>{Change::ValuesAndLimits});
}
