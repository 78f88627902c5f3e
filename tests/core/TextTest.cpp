// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, WholeNumbersRoundHalfToEven) {
    EXPECT_EQ(text::toWhole("12.5"), 12);
    EXPECT_EQ(text::toWhole("13.5"), 14);
    EXPECT_EQ(text::toWhole(" 3"), 3);
    EXPECT_EQ(text::toWhole("-1234"), -1234);
    EXPECT_EQ(text::toWhole("abc"), std::nullopt);
    EXPECT_EQ(text::toWhole(""), std::nullopt);
    EXPECT_EQ(text::toWhole("99999999999"), std::nullopt);
}

TEST(Text, BooleansReadAsStored) {
    EXPECT_EQ(text::toBool("True"), true);
    EXPECT_EQ(text::toBool("false"), false);
    EXPECT_EQ(text::toBool("-1"), true);
    EXPECT_EQ(text::toBool("yes"), std::nullopt);
}

TEST(Text, Patterns) {
    struct Case {
        double value;
        int intDigits;
        int decimals;
        bool point;
        const char* expected;
    };
    for (const Case& c : {Case{1465.0 / 50, 4, 0, true, "0029."}, Case{1465.0 / 20, 4, 0, true, "0073."},
                          Case{12.345, 1, 1, false, "12.3"}, Case{-1.5, 1, 1, false, "-1.5"},
                          Case{21.5, 2, 1, false, "21.5"}, Case{1.5, 2, 1, false, "01.5"}})
        EXPECT_EQ(text::fixed(c.value, c.intDigits, c.decimals, c.point), c.expected) << c.expected;
    EXPECT_EQ(text::padded(5, 3), "005");
    EXPECT_EQ(text::padded(1234, 3), "1234");
    EXPECT_EQ(text::padded(-15, 3), "-015");
}

TEST(Text, NumbersInTracesHaveNoTrailingZeros) {
    EXPECT_EQ(text::number(21.5 * 1.8 + 32), "70.7");
    EXPECT_EQ(text::number(5), "5");
    EXPECT_EQ(text::number(-127.84), "-127.84");
    EXPECT_EQ(text::number(0), "0");
}

}  // namespace
