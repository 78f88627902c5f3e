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
    for (const Case& c : cases) EXPECT_EQ(movePieces(c.count, c.maxIncrement), c.pieces) << c.count << " by " << c.maxIncrement;
}
