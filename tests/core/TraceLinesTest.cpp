// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TraceLines.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Piece {
    int depth;
    TracePiece piece;  // a cut when Cut
    const char* text = "";
};
constexpr TracePiece Cut = TracePiece(-1);

QStringList linesOf(const std::vector<Piece>& pieces) {
    QStringList lines;
    int depth = 0;
    TraceLines traces([&](const QString& line) { lines << line; }, [&] { return depth; });
    for (const Piece& p : pieces) {
        depth = p.depth;
        if (p.piece == Cut)
            traces.cut();
        else
            traces.trace(TraceFilter::OtherCalls, p.piece, p.text);
    }
    traces.flush();
    return lines;
}

using P = TracePiece;

// Lines as the traffic window shows them; a call that lets others run
// inside it keeps its line whole around theirs.
TEST(TraceLines, HandsOnWholeLines) {
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        QStringList lines;
    };
    const Case cases[] = {
        {"start and end",
         {{0, P::Start, "Link: False -> True"}, {0, P::End, " (done)"}},
         {"Link: False -> True (done)"}},
        {"a start left open ends at the next line",
         {{0, P::Start, "Move: 100"}, {0, P::Line, "Absolute: True"}},
         {"Move: 100", "Absolute: True"}},
        {"an end alone", {{0, P::End, "False"}}, {"False"}},
        {"characters join",
         {{0, P::Char, "IsMoving: True"}, {0, P::Char, "IsMoving: False"}},
         {"IsMoving: True IsMoving: False"}},
        {"a call inside another",
         {{1, P::Start, "Link: False -> True"},
          {2, P::Line, "Link: False"},
          {2, P::Start, "Position: "},
          {1, P::End, " (done)"}},
         {"Link: False -> True", "Link: False", "Position: ", "Link: False -> True (done)"}},
        {"a cut line is whole again with its end",
         {{1, P::Start, "Sync: 5"}, {1, Cut}, {1, P::End, " (done)"}},
         {"Sync: 5", "Sync: 5 (done)"}},
        {"a cut line is not written twice",
         {{1, P::Start, "Move: 100"},
          {1, Cut},
          {1, P::Char, "IsMoving: True"},
          {1, P::Start, "Halt"},
          {1, P::End, " (done)"}},
         {"Move: 100", "IsMoving: True", "Halt (done)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(linesOf(c.pieces), c.lines) << c.what;
}

TEST(TraceLines, ARunOfCharactersGoesOnInBoundedLines) {
    const std::vector<Piece> polls(1000, Piece{0, P::Char, "IsMoving: False"});
    const QStringList lines = linesOf(polls);
    ASSERT_GT(lines.size(), 1);
    for (const QString& line : lines) EXPECT_LE(line.size(), 2100);
    EXPECT_EQ(lines.join(u' ').count("IsMoving: False"), 1000);
}

}  // namespace
