// SPDX-License-Identifier: GPL-3.0-or-later
#include "alpaca/Parameters.h"

#include <gtest/gtest.h>

#include <optional>

using namespace alpaca;

namespace {

TEST(AlpacaParameters, UrlEncodedTextDecodesBlanksAndEscapes) {
    const Parameters pairs = parseUrlEncoded("Action=do_tempcomp&Parameters=a+b%2Bc%26d&Empty=");
    const Parameters expected = {{"Action", "do_tempcomp"}, {"Parameters", "a b+c&d"}, {"Empty", ""}};
    EXPECT_EQ(pairs, expected);
}

TEST(AlpacaParameters, QueryMatchesInAnyCaseFormOnlyAsSpelled) {
    const Request get{"GET", "/", {{"clientid", "3"}}, {}};
    const Request put{"PUT", "/", {{"ClientID", "4"}}, {{"clientid", "5"}, {"Position", "6"}}};
    EXPECT_EQ(parameter(get, "ClientID"), "3");
    EXPECT_EQ(parameter(put, "ClientID"), std::nullopt);
    EXPECT_EQ(parameter(put, "Position"), "6");
}

TEST(AlpacaParameters, ValuesParseOrGiveNothing) {
    EXPECT_EQ(parseBool("TRUE"), true);
    EXPECT_EQ(parseBool("false"), false);
    for (const char* bad : {"yes", "1", "", "Truee"}) EXPECT_EQ(parseBool(bad), std::nullopt) << bad;

    EXPECT_EQ(parseInt32("-2147483648"), -2147483648LL);
    EXPECT_EQ(parseInt32(" 2500 "), 2500);
    for (const char* bad : {"abc", "1.5", "2147483648", "", "12x"}) EXPECT_EQ(parseInt32(bad), std::nullopt) << bad;

    EXPECT_EQ(parseUInt32("4294967295"), 4294967295U);
    for (const char* bad : {"-1", "+1", "4294967296", "x"}) EXPECT_EQ(parseUInt32(bad), std::nullopt) << bad;
}

TEST(AlpacaParameters, MandatoryParameterSaysWhatIsWrong) {
    struct Case {
        Parameters form;
        const char* reason;
    };
    for (const Case& c : {Case{{}, "Parameter Position is missing"},
                          Case{{{"position", "5"}}, "Parameter Position must be spelled Position in a PUT form"},
                          Case{{{"Position", "abc"}}, "Parameter Position is \"abc\", not a 32-bit whole number"}}) {
        try {
            requireInt32({"PUT", "/", {}, c.form}, "Position");
            ADD_FAILURE() << c.reason;
        } catch (const BadRequest& bad) {
            EXPECT_EQ(bad.reason, c.reason);
        }
    }
}

}  // namespace
