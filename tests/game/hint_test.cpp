// The hint finder: one small board per technique and per broken board, the
// digit question, and hints followed step by step over the shipped puzzles
// against the grader.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <filesystem>
#include <string>

#include "bench_sets.h"
#include "game/fastsolve.h"
#include "game/generator.h"
#include "game/grader.h"
#include "game/suarq.h"
#include "game/suhint.h"
#include "game/susolve.h"

namespace fs = std::filesystem;
using suhint::Outcome;
using suhint::TCell;
using suhint::Technique;
using suhint::TUnit;
using suvars::UnitKind;

namespace {

// 81 cells row by row, "." empty; every digit a clue, but for the cells
// `entries` marks with "e" (the player's own digits).
suvars::TBoard boardOf(const std::string& cells, const std::string& entries = "") {
    suvars::TBoard board;
    for (int i = 0; i < 81; ++i) {
        const char c = cells.at(size_t(i));
        board.cell[i % 9][i / 9] = c == '.' ? 0 : uint8_t(c - '0');
        board.clue[i % 9][i / 9] = c != '.' && (entries.empty() || entries.at(size_t(i)) != 'e');
    }
    return board;
}

fastsolve::Grid gridOf(const suvars::TBoard& board) {
    fastsolve::Grid grid{};
    for (int i = 0; i < 81; ++i) grid[size_t(i)] = board.cell[i % 9][i / 9];
    return grid;
}

// Cells of a unit, in unit order.
std::vector<TCell> cellsOf(const TUnit& unit) {
    std::vector<TCell> cells;
    for (int k = 0; k < 9; ++k) {
        switch (unit.kind) {
            case UnitKind::row:
                cells.push_back({k, unit.index});
                break;
            case UnitKind::column:
                cells.push_back({unit.index, k});
                break;
            case UnitKind::box:
                cells.push_back({3 * (unit.index % 3) + k % 3, 3 * (unit.index / 3) + k / 3});
                break;
        }
    }
    return cells;
}

bool contains(const std::vector<TCell>& cells, const TCell& cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

int at(const TCell& c) {
    return c.row * 9 + c.column;
}

bool seeEachOther(const TCell& a, const TCell& b) {
    return !(a == b) && (a.row == b.row || a.column == b.column ||
                         suhint::boxOf(a.column, a.row) == suhint::boxOf(b.column, b.row));
}

suvars::DigitSet bit(int digit) {
    return suvars::DigitSet(1u << (digit - 1));
}

int only(suvars::DigitSet set) {
    return std::popcount(unsigned(set)) == 1 ? std::countr_zero(unsigned(set)) + 1 : 0;
}

// The candidates of a board as a step's eliminations leave them, one after
// the other, each checked first: what it claims of the candidates holds, what
// it takes away is there and is not the solution's digit.
struct TReplay {
    std::array<uint8_t, 81> value{};
    std::array<suvars::DigitSet, 81> cand{};
    fastsolve::Grid solution{};

    explicit TReplay(const suvars::TBoard& board) {
        for (int i = 0; i < 81; ++i) {
            const TCell c{i % 9, i / 9};
            value[size_t(i)] = board.cell[c.column][c.row];
            cand[size_t(i)] = value[size_t(i)] ? 0 : suvars::allowedDigits(board, c.column, c.row);
        }
        fastsolve::Grid grid{};
        for (int i = 0; i < 81; ++i) grid[size_t(i)] = board.cell[i % 9][i / 9];
        EXPECT_EQ(fastsolve::solve(grid, solution), fastsolve::Solutions::one);
    }
    suvars::DigitSet of(const TCell& c) const { return cand[size_t(at(c))]; }
    // Places of the digit in the unit.
    std::vector<TCell> places(const TUnit& u, int d) const {
        std::vector<TCell> out;
        for (const TCell& c : cellsOf(u))
            if (of(c) & bit(d)) out.push_back(c);
        return out;
    }
    bool holds(const TCell& c, int d) const { return solution[size_t(at(c))] == d; }
};

void expectSeenByAll(const std::vector<suhint::TRemoval>& removed, const std::vector<TCell>& seen) {
    for (const suhint::TRemoval& r : removed)
        for (const TCell& s : seen)
            EXPECT_TRUE(seeEachOther(r.cell, s)) << "a removal out of sight";
}

// A forcing chain's singles again from the replayed candidates: the
// assumption and each single in turn, then how it ends (a cell or a digit left
// with nothing, or a cell of two digits each of which has a chain of its own).
void expectChainBreaksDown(TReplay r, const std::vector<suhint::TLink>& chain,
                           const std::vector<std::vector<suhint::TLink>>& cases) {
    ASSERT_GE(chain.size(), 2u);
    auto place = [&](const TCell& c, int d) {
        r.value[size_t(at(c))] = uint8_t(d);
        r.cand[size_t(at(c))] = 0;
        for (int i = 0; i < 81; ++i)
            if (seeEachOther(c, TCell{i % 9, i / 9}))
                r.cand[size_t(i)] &= suvars::DigitSet(~bit(d));
    };
    EXPECT_TRUE(r.of(chain[0].cell) & bit(chain[0].digit));
    place(chain[0].cell, chain[0].digit);
    for (size_t k = 1; k + 1 < chain.size(); ++k) {
        const suhint::TLink& s = chain[k];
        if (s.naked) {
            EXPECT_EQ(r.of(s.cell), bit(s.digit)) << "step " << k << " is no single";
        } else {
            EXPECT_EQ(r.places(s.unit, s.digit), std::vector<TCell>{s.cell})
                << "step " << k << " is no single";
        }
        place(s.cell, s.digit);
    }
    const suhint::TLink& last = chain.back();
    if (last.digit == 0 && !last.naked) {
        // Both digits of the cell, each to a contradiction of its own.
        const suvars::DigitSet two = r.of(last.cell);
        ASSERT_EQ(std::popcount(unsigned(two)), 2);
        ASSERT_EQ(cases.size(), 2u);
        suvars::DigitSet tried = 0;
        for (const auto& way : cases) {
            ASSERT_FALSE(way.empty());
            EXPECT_EQ(way[0].cell, last.cell);
            tried |= bit(way[0].digit);
            expectChainBreaksDown(r, way, {});
        }
        EXPECT_EQ(tried, two);
    } else if (last.digit == 0) {
        EXPECT_EQ(r.value[size_t(at(last.cell))], 0);
        EXPECT_EQ(r.of(last.cell), 0) << "the cell keeps a digit";
    } else {
        EXPECT_TRUE(r.places(last.unit, last.digit).empty()) << "the digit keeps a place";
        for (const TCell& c : cellsOf(last.unit)) EXPECT_NE(r.value[size_t(at(c))], last.digit);
    }
}

void expectForcingChainHolds(const TReplay& before, const suhint::TElimination& e) {
    expectChainBreaksDown(before, e.chain, e.cases);
    ASSERT_EQ(e.removed.size(), 1u);
    EXPECT_EQ(e.removed[0].cell, e.chain.at(0).cell);
    EXPECT_EQ(e.removed[0].digits, bit(e.chain.at(0).digit));
}

void expectPremiseHolds(const TReplay& r, const suhint::TElimination& e) {
    const int d = only(e.digits);
    switch (e.technique) {
        case Technique::pointing:
        case Technique::claiming:
            for (const TCell& c : r.places(e.unit, d)) EXPECT_TRUE(contains(cellsOf(e.target), c));
            for (const suhint::TRemoval& x : e.removed) {
                EXPECT_TRUE(contains(cellsOf(e.target), x.cell));
                EXPECT_FALSE(contains(cellsOf(e.unit), x.cell));
            }
            break;
        case Technique::nakedPair:
        case Technique::nakedTriple:
        case Technique::nakedQuad: {
            suvars::DigitSet all = 0;
            for (const TCell& c : e.cells) {
                EXPECT_TRUE(contains(cellsOf(e.unit), c));
                all |= r.of(c);
            }
            EXPECT_EQ(all, e.digits);
            EXPECT_EQ(std::popcount(unsigned(all)), int(e.cells.size()));
            for (const suhint::TRemoval& x : e.removed) {
                EXPECT_TRUE(contains(cellsOf(e.unit), x.cell) && !contains(e.cells, x.cell));
                EXPECT_EQ(x.digits & ~e.digits, 0);
            }
            break;
        }
        case Technique::hiddenPair:
        case Technique::hiddenTriple:
        case Technique::hiddenQuad:
            for (const TCell& c : cellsOf(e.unit))
                if (r.of(c) & e.digits) {
                    EXPECT_TRUE(contains(e.cells, c));
                }
            EXPECT_EQ(std::popcount(unsigned(e.digits)), int(e.cells.size()));
            for (const suhint::TRemoval& x : e.removed) {
                EXPECT_TRUE(contains(e.cells, x.cell));
                EXPECT_EQ(x.digits & e.digits, 0);
            }
            break;
        case Technique::xWing:
        case Technique::swordfish:
        case Technique::jellyfish: {
            EXPECT_EQ(e.lines.size(), e.covers.size());
            std::vector<TCell> covered;
            for (const TUnit& u : e.covers)
                for (const TCell& c : cellsOf(u)) covered.push_back(c);
            for (const TUnit& u : e.lines)
                for (const TCell& c : r.places(u, d)) EXPECT_TRUE(contains(covered, c));
            for (const suhint::TRemoval& x : e.removed) {
                EXPECT_TRUE(contains(covered, x.cell));
                for (const TUnit& u : e.lines) EXPECT_FALSE(contains(cellsOf(u), x.cell));
            }
            break;
        }
        case Technique::xyWing:
        case Technique::xyzWing: {
            ASSERT_EQ(e.cells.size(), 3u);
            const suvars::DigitSet p = r.of(e.cells[0]), a = r.of(e.cells[1]), b = r.of(e.cells[2]);
            EXPECT_TRUE(seeEachOther(e.cells[0], e.cells[1]) &&
                        seeEachOther(e.cells[0], e.cells[2]));
            EXPECT_EQ(std::popcount(unsigned(a)), 2);
            EXPECT_EQ(std::popcount(unsigned(b)), 2);
            EXPECT_EQ(a & b, e.digits);
            EXPECT_EQ(std::popcount(unsigned(p | a | b)), 3);
            if (e.technique == Technique::xyWing) {
                EXPECT_EQ(p & e.digits, 0);
                expectSeenByAll(e.removed, {e.cells[1], e.cells[2]});
            } else {
                EXPECT_EQ(p, suvars::DigitSet(a | b));
                expectSeenByAll(e.removed, e.cells);
            }
            for (const suhint::TRemoval& x : e.removed) EXPECT_EQ(x.digits, e.digits);
            break;
        }
        case Technique::wWing: {
            ASSERT_EQ(e.cells.size(), 4u);
            const int linked = e.chain.at(0).digit;
            EXPECT_EQ(r.of(e.cells[0]), e.digits);
            EXPECT_EQ(r.of(e.cells[1]), e.digits);
            EXPECT_EQ(std::popcount(unsigned(e.digits)), 2);
            const std::vector<TCell> link = r.places(e.lines.at(0), linked);
            EXPECT_EQ(link.size(), 2u);
            EXPECT_TRUE(contains(link, e.cells[2]) && contains(link, e.cells[3]));
            EXPECT_TRUE(seeEachOther(e.cells[2], e.cells[0]) &&
                        seeEachOther(e.cells[3], e.cells[1]));
            expectSeenByAll(e.removed, {e.cells[0], e.cells[1]});
            for (const suhint::TRemoval& x : e.removed)
                EXPECT_EQ(x.digits, suvars::DigitSet(e.digits & ~bit(linked)));
            break;
        }
        case Technique::simpleColouring:
        case Technique::xChain: {
            ASSERT_GE(e.chain.size(), 4u);
            EXPECT_EQ(e.chain.size() % 2, 0u) << "a chain ends on a strong link";
            for (size_t k = 1; k < e.chain.size(); ++k) {
                const TCell a = e.chain[k - 1].cell, b = e.chain[k].cell;
                EXPECT_TRUE(seeEachOther(a, b));
                EXPECT_TRUE(r.of(b) & bit(d));
                const bool strong = k % 2 == 1 || e.technique == Technique::simpleColouring;
                if (strong) {
                    EXPECT_EQ(r.places(e.chain[k].unit, d).size(), 2u) << "link " << k;
                    EXPECT_TRUE(contains(cellsOf(e.chain[k].unit), a) &&
                                contains(cellsOf(e.chain[k].unit), b));
                }
            }
            expectSeenByAll(e.removed, {e.chain.front().cell, e.chain.back().cell});
            for (const suhint::TRemoval& x : e.removed) EXPECT_EQ(x.digits, e.digits);
            break;
        }
        case Technique::xyChain: {
            ASSERT_GE(e.chain.size(), 3u);
            EXPECT_EQ(r.of(e.chain[0].cell), suvars::DigitSet(e.digits | bit(e.chain[0].digit)));
            for (size_t k = 1; k < e.chain.size(); ++k) {
                EXPECT_TRUE(seeEachOther(e.chain[k - 1].cell, e.chain[k].cell));
                EXPECT_EQ(r.of(e.chain[k].cell),
                          suvars::DigitSet(bit(e.chain[k - 1].digit) | bit(e.chain[k].digit)));
            }
            EXPECT_EQ(bit(e.chain.back().digit), e.digits);
            expectSeenByAll(e.removed, {e.chain.front().cell, e.chain.back().cell});
            break;
        }
        case Technique::uniqueRectangle1:
        case Technique::uniqueRectangle2: {
            ASSERT_EQ(e.cells.size(), 4u);
            const TCell& a = e.cells[0];
            const TCell& b = e.cells[3];
            EXPECT_EQ(e.cells[1], (TCell{b.column, a.row}));
            EXPECT_EQ(e.cells[2], (TCell{a.column, b.row}));
            std::vector<int> boxes;
            for (const TCell& c : e.cells) boxes.push_back(suhint::boxOf(c.column, c.row));
            std::sort(boxes.begin(), boxes.end());
            EXPECT_EQ(std::unique(boxes.begin(), boxes.end()) - boxes.begin(), 2);
            suvars::DigitSet common = suvars::allDigits;
            for (const TCell& c : e.cells) common &= r.of(c);
            int exactly = 0;
            for (const TCell& c : e.cells) exactly += r.of(c) == (common & e.digits);
            if (e.technique == Technique::uniqueRectangle1) {
                EXPECT_EQ(exactly, 3);
                ASSERT_EQ(e.removed.size(), 1u);
                EXPECT_TRUE(contains(e.cells, e.removed[0].cell));
            } else {
                EXPECT_EQ(exactly, 2);
            }
            break;
        }
        case Technique::forcingChain:
            expectForcingChainHolds(r, e);
            break;
        case Technique::hiddenSingle:
        case Technique::nakedSingle:
            ADD_FAILURE() << "not an elimination";
    }
}

// Each elimination of a step on its board, in order.
void expectStepHolds(const suvars::TBoard& board, const suhint::THint& hint) {
    TReplay r(board);
    for (size_t k = 0; k < hint.eliminations.size(); ++k) {
        const suhint::TElimination& e = hint.eliminations[k];
        SCOPED_TRACE("elimination " + std::to_string(k) + ", technique " +
                     std::to_string(int(e.technique)));
        EXPECT_FALSE(e.removed.empty());
        expectPremiseHolds(r, e);
        for (const suhint::TRemoval& x : e.removed) {
            EXPECT_EQ(r.of(x.cell) & x.digits, x.digits) << "takes away what is not there";
            for (int d = 1; d <= 9; ++d)
                if (x.digits & bit(d)) {
                    EXPECT_FALSE(r.holds(x.cell, d)) << "takes away the answer";
                }
            r.cand[size_t(at(x.cell))] &= suvars::DigitSet(~x.digits);
        }
    }
    // The placement is a single on what the eliminations leave.
    const suhint::TPlacement& p = hint.placement;
    EXPECT_TRUE(r.holds(p.cell, p.digit)) << "a wrong digit";
    if (p.technique == Technique::nakedSingle) {
        EXPECT_EQ(r.of(p.cell), bit(p.digit));
    } else {
        EXPECT_EQ(r.places(p.unit, p.digit), std::vector<TCell>{p.cell});
    }
}

struct StepCase {
    const char* name;
    const char* cells;
    Technique hardest;
    TUnit unit;  // the placement's unit
    TCell cell;  // the placement's cell
    int digit;
    TUnit eliminationUnit = {};  // for a step with one elimination
    TUnit eliminationTarget = {};
};

}  // namespace

TEST(HintFinder, EachTechniqueNamesItsPlaceAndDigit) {
    const StepCase cases[] = {
        // Box 1's 7 is kept out of rows 2 and 3 and columns 2 and 3.
        {"hidden single in a box",
         "........."
         "....7...."
         ".......7."
         "........."
         "........."
         ".7......."
         "........."
         "........."
         "..7......",
         Technique::hiddenSingle,
         {UnitKind::box, 0},
         {0, 0},
         7},
        // Row 1's 5: columns 1, 2, 4, 5, 7, 8 hold one below, 6 and 9 are filled.
        {"hidden single in a row",
         ".....1..2"
         "........."
         "........."
         "5........"
         "...5....."
         "......5.."
         ".5......."
         "....5...."
         ".......5.",
         Technique::hiddenSingle,
         {UnitKind::row, 0},
         {2, 0},
         5},
        // The same board turned over its diagonal.
        {"hidden single in a column",
         "...5....."
         "......5.."
         "........."
         "....5...."
         ".......5."
         "1........"
         ".....5..."
         "........5"
         "2........",
         Technique::hiddenSingle,
         {UnitKind::column, 0},
         {0, 2},
         5},
        // The top left cell sees 1 2 3 in its row, 4 5 6 in its column, 7 8 in its box.
        {"naked single",
         "...123..."
         "..7......"
         "..8......"
         "4........"
         "5........"
         "6........"
         "........."
         "........."
         ".........",
         Technique::nakedSingle,
         {UnitKind::row, 0},
         {0, 0},
         9},
        // Box 7's 4 lies in column 3, so row 3, column 3 keeps only the 1.
        {"pointing",
         ".28.3.1755...7.4.2.......69...3....1.43...95.2....8...15.7.3...6.7.4.5.33...5.71.",
         Technique::pointing,
         {UnitKind::row, 2},
         {2, 2},
         1,
         {UnitKind::box, 6},
         {UnitKind::column, 2}},
        // Row 6's 1 lies in box 5, so row 4, column 6 keeps only the 9.
        {"claiming",
         "6325.8.744.1.67...79.4......47....62..97264..26....79..7...5.41....7.3..9..6.38.7",
         Technique::claiming,
         {UnitKind::row, 3},
         {5, 3},
         9,
         {UnitKind::row, 5},
         {UnitKind::box, 4}},
        // Columns 4 and 6 of row 3 take the 3 and the 8: row 3, column 9 keeps the 2.
        {"naked pair",
         ".75.924.3..354..9...1.7.65...691..24..2764...1...2.96..192578.6.5..892.12...3.579",
         Technique::nakedPair,
         {UnitKind::row, 2},
         {8, 2},
         2,
         {UnitKind::row, 2},
         {UnitKind::row, 2}},
        // Box 5's 4 and 5 have two places only; the 7 then has one.
        {"hidden pair",
         ".28.3.1755...7.4.2..1....69...3....1.43.1.95.21...8..715.7.3...6.7.4.5.33...5.71.",
         Technique::hiddenPair,
         {UnitKind::box, 4},
         {5, 4},
         7,
         {UnitKind::box, 4},
         {UnitKind::box, 4}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const suvars::TBoard board = boardOf(c.cells);
        const suhint::THint hint = suhint::findHint(board);
        ASSERT_EQ(hint.outcome, Outcome::step);
        EXPECT_EQ(suhint::hardestTechnique(hint), c.hardest);
        EXPECT_EQ(hint.placement.unit, c.unit);
        EXPECT_EQ(hint.placement.cell, c.cell);
        EXPECT_EQ(hint.placement.digit, c.digit);
        if (c.hardest > Technique::nakedSingle) {
            ASSERT_EQ(hint.eliminations.size(), 1u);
            EXPECT_EQ(hint.eliminations[0].technique, c.hardest);
            EXPECT_EQ(hint.eliminations[0].unit, c.eliminationUnit);
            EXPECT_EQ(hint.eliminations[0].target, c.eliminationTarget);
            expectStepHolds(board, hint);
        } else {
            EXPECT_TRUE(hint.eliminations.empty());
        }
        // The digit is the one of every solution: the board and the board with
        // another digit there tell them apart.
        fastsolve::Grid grid = gridOf(board);
        grid[size_t(c.cell.row * 9 + c.cell.column)] = uint8_t(c.digit);
        EXPECT_NE(fastsolve::countSolutions(grid, 1), 0);
        for (int other = 1; other <= 9; ++other) {
            if (other == c.digit) continue;
            grid[size_t(c.cell.row * 9 + c.cell.column)] = uint8_t(other);
            EXPECT_EQ(fastsolve::countSolutions(grid, 1), 0) << other;
        }
    }
}

TEST(HintFinder, ABrokenBoardIsNamedInsteadOfHinted) {
    // The scenarios' easy puzzle, with one solution.
    const std::string easy =
        "...97.5.1...64..37.27831.4...4....16....9....31....8...3.78619.96..14...1.5.29...";
    std::string wrongFirst = easy, rightThenWrong = easy;
    wrongFirst[0] = '4';  // admitted by its units; the solution has 6
    rightThenWrong[0] = '6';
    rightThenWrong[9] = '8';   // row 2, column 1: right
    rightThenWrong[10] = '5';  // row 2, column 2: admitted, but the solution has 9
    std::string marks(81, '.');
    marks[0] = marks[9] = marks[10] = 'e';
    struct BrokenCase {
        const char* name;
        suvars::TBoard board;
        Outcome outcome;
        TCell cell;
        TUnit unit;
        int digit;
    };
    const BrokenCase cases[] = {
        {"a wrong entry", boardOf(wrongFirst, marks), Outcome::wrongEntry, {0, 0}, {}, 0},
        {"the first wrong entry after a right one",
         boardOf(rightThenWrong, marks),
         Outcome::wrongEntry,
         {1, 1},
         {},
         0},
        // Clues only (as after F3): no solution to compare with, but column 3 of
        // row 1 sees every digit.
        {"a dead cell",
         boardOf("...456789"
                 ".1......."
                 "........."
                 "..1......"
                 "..2......"
                 "..3......"
                 "........."
                 "........."
                 ".98765432"),
         Outcome::deadCell,
         {2, 0},
         {},
         0},
        // Box 1's 1 keeps row 1 from its only free cells, which still admit 2 and 3.
        {"a digit with no place",
         boardOf("...456789"
                 "1........"
                 "........."
                 "........."
                 "........."
                 "........."
                 "........."
                 "........."
                 ".........."),
         Outcome::noPlace,
         {},
         {UnitKind::row, 0},
         1},
        {"two equal digits in a row",
         boardOf("5...5...."
                 "........."
                 "........."
                 "........."
                 "........."
                 "........."
                 ".........."
                 "........."
                 "........."),
         Outcome::noSolution,
         {},
         {},
         0},
        {"a full board",
         boardOf(
             "643972581891645237527831649784253916256198374319467852432786195968514723175329468"),
         Outcome::full,
         {},
         {},
         0},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const suhint::THint hint = suhint::findHint(c.board);
        EXPECT_EQ(hint.outcome, c.outcome);
        if (c.outcome == Outcome::wrongEntry || c.outcome == Outcome::deadCell) {
            EXPECT_EQ(hint.cell, c.cell);
        }
        if (c.outcome == Outcome::noPlace) {
            EXPECT_EQ(hint.unit, c.unit);
            EXPECT_EQ(hint.digit, c.digit);
        }
    }
}

// One board for each later rung that shows up in the generated puzzles, each
// the first of its technique in a game played by hints from a hard puzzle:
// the step is that technique's, its claims hold on the board's candidates and
// the digit is the solution's.
TEST(HintFinder, EachLaterRungHoldsOnItsBoard) {
    struct LaterCase {
        const char* name;
        const char* cells;
        Technique technique;
        TCell cell;
        int digit;
    };
    const LaterCase cases[] = {
        {"naked triple",
         ".54732.9..73.6.......58.3...152.873.3286.7.417.91.3.2...6.25.......76.5.58731.26.",
         Technique::nakedTriple,
         {7, 2},
         7},
        {"hidden triple",
         ".4.9....6126.5.3..98......5...3.95....82654....2..1...........8..4.9.6738....7.5.",
         Technique::hiddenTriple,
         {0, 3},
         4},
        {"X-wing",
         "2...18..41..4.72....465219.463289715..21459..5917634823158746296.8..1...9.75.68.1",
         Technique::xWing,
         {8, 7},
         7},
        {"XY-wing",
         "6.3.84.75...7.64838745...69..621.7.8.176.8324.82.476.1735.698.2.68..2..72..87...6",
         Technique::xyWing,
         {3, 5},
         3},
        {"XYZ-wing",
         ".19.3.758..2...319537198624..68215.3.5.9.6182128.539.62....9465.6....297..5.6.831",
         Technique::xyzWing,
         {5, 0},
         2},
        {"W-wing",
         "36..47.197.51936.4419..63.71.49.2.369.3..14..67.35419.541..9..3236718945897435261",
         Technique::wWing,
         {7, 4},
         5},
        {"swordfish",
         ".9176.5.86..95831.58.1..69.9564.18..81259.4.6...286951..83.5.69.698....57.561928.",
         Technique::swordfish,
         {0, 5},
         4},
        {"simple colouring",
         ".2..1978.8...739...9..58.6.23.581.97.5892731.971364258.4.79.83..8.13...93.984..7.",
         Technique::simpleColouring,
         {1, 1},
         1},
        {"unique rectangle, type 1",
         "17.6832...9..7218668291...795....72..3...7.4..47..9.61.2.798615768.2....519346872",
         Technique::uniqueRectangle1,
         {0, 1},
         3},
        {"unique rectangle, type 2",
         "..2734.9...712..4..3.65...7725861439.9.473.1..1.59287627.985.64.5.3479...4.21675.",
         Technique::uniqueRectangle2,
         {6, 6},
         1},
        {"X-chain",
         ".5...7...73.925....9613.75.9.....57..1..7..2..87.....4.4.75698.....93..7.792...35",
         Technique::xChain,
         {5, 5},
         2},
        {"XY-chain",
         "84732.1.61.5.4.37.9.3.71...57..3...83861.274.29..8..3.738.6.9..659.1...3412..3.67",
         Technique::xyChain,
         {6, 3},
         2},
        {"forcing chain",
         "3.........8129..67.79.5148.764......9.3.4...5..8....34.357892.689.4.6.5.........8",
         Technique::forcingChain,
         {7, 6},
         4},
    };
    for (const LaterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const suvars::TBoard board = boardOf(c.cells);
        const suhint::THint hint = suhint::findHint(board);
        ASSERT_EQ(hint.outcome, Outcome::step);
        EXPECT_EQ(suhint::hardestTechnique(hint), c.technique);
        ASSERT_EQ(hint.eliminations.size(), 1u) << "cut to the one elimination it rests on";
        EXPECT_EQ(hint.eliminations[0].technique, c.technique);
        EXPECT_EQ(hint.placement.cell, c.cell);
        EXPECT_EQ(hint.placement.digit, c.digit);
        expectStepHolds(board, hint);
    }
}

// A step that used to chain 20 eliminations, one after the other, before
// its single: cut to those the single rests on, each of which holds.
TEST(HintFinder, AChainIsCutToWhatThePlacementRestsOn) {
    const suvars::TBoard board = boardOf(
        "......98......1.......6....5.9.37.4.8.49...7.2.7.......48...621.728........2.....");
    const suhint::THint hint = suhint::findHint(board);
    ASSERT_EQ(hint.outcome, Outcome::step);
    EXPECT_LE(hint.eliminations.size(), 5u);
    expectStepHolds(board, hint);
    // The last elimination is not idle: without it the single is not there.
    TReplay r(board);
    for (size_t k = 0; k + 1 < hint.eliminations.size(); ++k)
        for (const suhint::TRemoval& x : hint.eliminations[k].removed)
            r.cand[size_t(at(x.cell))] &= suvars::DigitSet(~x.digits);
    const suhint::TPlacement& p = hint.placement;
    if (p.technique == Technique::nakedSingle) {
        EXPECT_NE(r.of(p.cell), bit(p.digit));
    } else {
        EXPECT_NE(r.places(p.unit, p.digit), std::vector<TCell>{p.cell});
    }
}

// One of the hardest benchmark puzzles: no chain of singles breaks down from
// any candidate, so the last rung goes on through a cell of two digits, both
// of which break down; the step holds and the game goes on.
TEST(HintFinder, TheLastRungGoesThroughACellOfTwoDigits) {
    const suvars::TBoard board = boardOf(
        "7.8...3.....2.1...5.........4.....263...8.......1...93.9.6....4....7.5...........");
    const suhint::THint hint = suhint::findHint(board);
    ASSERT_EQ(hint.outcome, Outcome::step);
    bool split = false;
    for (const suhint::TElimination& e : hint.eliminations) split = split || !e.cases.empty();
    EXPECT_TRUE(split);
    expectStepHolds(board, hint);
}

// The rectangle counts on one solution: with the clues of two solutions (as
// after F3 on a half-played board), it must not be used.
TEST(HintFinder, NoRectangleWithoutOneSolution) {
    // The type 1 board with its 3 and 7 in rows 1 and 2 taken out where the
    // board still has solutions: a rectangle of the player's entries.
    suvars::TBoard board = boardOf(
        "17.6832...9..7218668291...795....72..3...7.4..47..9.61.2.798615768.2....519346872");
    // Clues only in the bottom band: the clues have many solutions.
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 9; ++c) board.clue[c][r] = false;
    const suhint::THint hint = suhint::findHint(board);
    ASSERT_EQ(hint.outcome, Outcome::step);
    for (const suhint::TElimination& e : hint.eliminations) {
        EXPECT_NE(e.technique, Technique::uniqueRectangle1);
        EXPECT_NE(e.technique, Technique::uniqueRectangle2);
    }
}

// The benchmark's hard puzzles, which needed guessing from the start: every
// hint is a step that holds, to the last cell, on a sample of the set (the
// whole set, 1465 puzzles, finishes too: a benchmark-sized run).
TEST(HintFinder, TheLadderFinishesHardBenchmarkPuzzles) {
    const std::vector<std::string> puzzles = benchPuzzles("top1465.txt", 49);
    ASSERT_FALSE(puzzles.empty());
    int finished = 0;
    for (const std::string& text : puzzles) {
        SCOPED_TRACE(text);
        suvars::TBoard board = boardOf(text.substr(0, 81));
        for (;;) {
            const suhint::THint hint = suhint::findHint(board);
            if (hint.outcome != Outcome::step) {
                finished += hint.outcome == Outcome::full;
                break;
            }
            expectStepHolds(board, hint);
            if (::testing::Test::HasFailure()) return;
            board.cell[hint.placement.cell.column][hint.placement.cell.row] =
                uint8_t(hint.placement.digit);
        }
    }
    EXPECT_EQ(finished, int(puzzles.size()));
}

// A puzzle played by hints alone, as a player would: every step holds, every
// digit is the solution's, and the game ends full. Gives the hardest
// technique used.
Technique playByHints(suvars::TBoard board) {
    Technique hardest = Technique::hiddenSingle;
    for (int steps = 0; steps <= 81; ++steps) {
        const suhint::THint hint = suhint::findHint(board);
        if (hint.outcome == Outcome::full) return hardest;
        EXPECT_EQ(hint.outcome, Outcome::step) << "after " << steps << " steps";
        if (hint.outcome != Outcome::step) return Technique::forcingChain;
        expectStepHolds(board, hint);
        if (::testing::Test::HasFailure()) return Technique::forcingChain;
        hardest = std::max(hardest, suhint::hardestTechnique(hint));
        // Placed as the player would: an entry, not a clue.
        board.cell[hint.placement.cell.column][hint.placement.cell.row] =
            uint8_t(hint.placement.digit);
    }
    ADD_FAILURE() << "more steps than cells";
    return Technique::forcingChain;
}

void expectWithinLevel(puzzlegen::Level level, Technique hardest) {
    switch (level) {
        case puzzlegen::Level::easy:
            EXPECT_LE(hardest, Technique::nakedSingle);
            break;
        case puzzlegen::Level::medium:
            EXPECT_GT(hardest, Technique::nakedSingle);
            EXPECT_LE(hardest, suhint::lastMediumTechnique);
            break;
        case puzzlegen::Level::hard:
            EXPECT_GT(hardest, suhint::lastMediumTechnique);
            break;
    }
}

// Every shipped puzzle, hint after hint to the last cell: easy ones need
// singles only, medium ones also pairs, triples or locked candidates, hard
// ones a later rung; no game stops at "Tente F".
TEST(HintFinder, HintsFinishEveryShippedPuzzleWithinItsLevel) {
    const fs::path root = fs::path(KIRANO_BUILD_DATA_ROOT) / "sudoku";
    ASSERT_TRUE(fs::is_directory(root)) << root << ": build the kirano_puzzles target";
    for (puzzlegen::Level level :
         {puzzlegen::Level::easy, puzzlegen::Level::medium, puzzlegen::Level::hard}) {
        int puzzles = 0;
        for (const auto& entry : fs::directory_iterator(root / puzzlegen::levelFolder(level))) {
            SCOPED_TRACE(entry.path().string());
            suvars::TBoard board;
            ASSERT_TRUE(suarq::readBoardFile(entry.path().string(), board).ok());
            EXPECT_EQ(puzzlegen::gradePuzzle(susolve::gridFromBoard(board)), level)
                << "graded apart from its folder";
            expectWithinLevel(level, playByHints(board));
            if (::testing::Test::HasFailure()) return;
            ++puzzles;
        }
        EXPECT_GE(puzzles, 50);
    }
}

// Fresh puzzles as "Novo jogo gerado" makes them, seeds apart from the shipped
// ones': the same, for a sample of each level.
TEST(HintFinder, HintsFinishFreshPuzzlesWithinTheirLevel) {
    for (puzzlegen::Level level :
         {puzzlegen::Level::easy, puzzlegen::Level::medium, puzzlegen::Level::hard}) {
        for (uint64_t seed = 700; seed < 740; ++seed) {
            SCOPED_TRACE(std::string(puzzlegen::levelFolder(level)) + " seed " +
                         std::to_string(seed));
            puzzlegen::TRandom random{seed};
            const auto puzzle = puzzlegen::makePuzzle(random, level, puzzlegen::playerAttempts);
            ASSERT_TRUE(puzzle.has_value());
            suvars::TBoard board;
            for (int i = 0; i < 81; ++i) {
                board.cell[i % 9][i / 9] = (*puzzle)[size_t(i)];
                board.clue[i % 9][i / 9] = (*puzzle)[size_t(i)] != 0;
            }
            expectWithinLevel(level, playByHints(board));
            if (::testing::Test::HasFailure()) return;
        }
    }
}
