// SPDX-License-Identifier: GPL-3.0-or-later
// How a relative move above Max Increment is cut into pieces.

#include "device/MovePieces.h"

#include <gtest/gtest.h>

TEST(MovePieces, PiecesOfAtMostTheIncrementInTheMovesDirection) {
    struct Case {
        qint32 count;
        qint32 maxIncrement;
        std::vector<qint32> pieces;
    };
    const Case cases[] = {
        {2500, 999, {999, 999, 502}},
        {-2500, 999, {-999, -999, -502}},
        {1998, 999, {999, 999}},
        {40, 999, {40}},
        {0, 999, {0}},
        {3, 0, {1, 1, 1}},
        {3, -5, {1, 1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(movePieces(c.count, c.maxIncrement), c.pieces) << c.count << " by " << c.maxIncrement;
}

TEST(MovePieces, BacklashGoesPastFromTheOtherSideAndComesBack) {
    struct Case {
        qint32 count;
        qint32 backlash;
        qint64 room;
        std::vector<qint32> pieces;
    };
    const Case cases[] = {
        {-1000, 100, 5000, {-1100, 100}},                                 // inward, set to end outward
        {500, 100, 5000, {500}},                                          // already from the set side
        {1000, -100, 5000, {1100, -100}},                                 // outward, set to end inward
        {-1000, -100, 5000, {-1000}},     {-1000, 100, 40, {-1040, 40}},  // the travel ends 40 steps past the target
        {-1000, 100, 0, {-1000}},                                         // no room at all
        {-1000, 0, 5000, {-1000}},        {0, 100, 5000, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backlashPieces(c.count, c.backlash, c.room), c.pieces)
            << c.count << " " << c.backlash << " " << c.room;
}
