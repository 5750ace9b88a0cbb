// The hint finder: one small board per technique and per broken board, the
// digit question, and hints followed step by step over the shipped puzzles
// against the grader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/fastsolve.h"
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

suvars::DigitSet candidates(const suvars::TBoard& board, const TCell& cell) {
    return board.cell[cell.column][cell.row] != 0
               ? 0
               : suvars::allowedDigits(board, cell.column, cell.row);
}

// What an elimination claims, checked from the board's own candidates.
void expectEliminationHolds(const suvars::TBoard& board, const suhint::TElimination& e) {
    SCOPED_TRACE("elimination");
    const std::vector<TCell> unit = cellsOf(e.unit);
    switch (e.technique) {
        case Technique::pointing:
        case Technique::claiming:
            for (const TCell& c : unit)
                if (candidates(board, c) & e.digits) {
                    EXPECT_TRUE(contains(cellsOf(e.target), c)) << c.column << "," << c.row;
                }
            for (const suhint::TRemoval& r : e.removed) {
                EXPECT_TRUE(contains(cellsOf(e.target), r.cell));
                EXPECT_FALSE(contains(unit, r.cell));
            }
            break;
        case Technique::nakedPair:
            for (const TCell& c : e.pair) EXPECT_EQ(candidates(board, c), e.digits);
            for (const suhint::TRemoval& r : e.removed) EXPECT_EQ(r.digits & ~e.digits, 0);
            break;
        case Technique::hiddenPair:
            for (const TCell& c : unit)
                if (candidates(board, c) & e.digits) {
                    EXPECT_TRUE(c == e.pair[0] || c == e.pair[1]) << c.column << "," << c.row;
                }
            for (const suhint::TRemoval& r : e.removed) EXPECT_EQ(r.digits & e.digits, 0);
            break;
        default:
            ADD_FAILURE() << "not an elimination";
    }
    for (const suhint::TRemoval& r : e.removed)
        EXPECT_EQ(candidates(board, r.cell) & r.digits, r.digits) << "takes away what is not there";
    EXPECT_FALSE(e.removed.empty());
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
            expectEliminationHolds(board, hint.eliminations[0]);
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

TEST(HintFinder, NoTechniqueSettlesAHardPuzzle) {
    // From the benchmark sample (top1465): a guess is needed from the start.
    const suhint::THint hint = suhint::findHint(boardOf(
        "1.....68.....6.2...652.1....1.49.8.7........4..7......5..7....8..893....7....2.3."));
    EXPECT_EQ(hint.outcome, Outcome::beyond);
    EXPECT_TRUE(hint.eliminations.empty());
}

TEST(DigitPlaces, SaysWhereADigitStandsOrMayGo) {
    const suvars::TBoard board = boardOf(
        "...97.5.1...64..37.27831.4...4....16....9....31....8...3.78619.96..14...1.5.29...");
    // The 4 around row 1, column 1: four on the board; column 3 and rows 2 to
    // 4 hold one, so the row and the box keep columns 1 and 2, the column rows 1 and 7.
    const suhint::TDigitPlaces four = suhint::digitPlaces(board, 4, 0, 0);
    EXPECT_EQ(four.toPlace, 5);
    EXPECT_FALSE(four.row.present || four.column.present || four.box.present);
    EXPECT_EQ(four.row.places, (std::vector<TCell>{{0, 0}, {1, 0}}));
    EXPECT_EQ(four.column.places, (std::vector<TCell>{{0, 0}, {0, 6}}));
    EXPECT_EQ(four.box.places, (std::vector<TCell>{{0, 0}, {1, 0}}));
    // The 9 stands in row 1 at column 4 and in column 1 at row 8; five on the board.
    const suhint::TDigitPlaces nine = suhint::digitPlaces(board, 9, 0, 0);
    EXPECT_EQ(nine.toPlace, 4);
    EXPECT_TRUE(nine.row.present);
    EXPECT_EQ(nine.row.where, (TCell{3, 0}));
    EXPECT_TRUE(nine.column.present);
    EXPECT_EQ(nine.column.where, (TCell{0, 7}));
    EXPECT_TRUE(nine.row.places.empty());
    // A digit that is complete has nothing left to place.
    const suhint::TDigitPlaces full = suhint::digitPlaces(
        boardOf(
            "643972581891645237527831649784253916256198374319467852432786195968514723175329468"),
        7, 4, 4);
    EXPECT_EQ(full.toPlace, 0);
    EXPECT_TRUE(full.row.places.empty());
}

// Every shipped puzzle, hint after hint: easy ones need singles only, medium
// ones pairs or locked candidates at some step, hard ones run out of hints.
// Every placed digit is the solution's.
TEST(HintFinder, HintsFollowTheGraderOnTheShippedPuzzles) {
    const fs::path root = fs::path(KIRANO_BUILD_DATA_ROOT) / "sudoku";
    ASSERT_TRUE(fs::is_directory(root)) << root << ": build the kirano_puzzles target";
    for (puzzlegen::Level level :
         {puzzlegen::Level::easy, puzzlegen::Level::medium, puzzlegen::Level::hard}) {
        int puzzles = 0;
        for (const auto& entry : fs::directory_iterator(root / puzzlegen::levelFolder(level))) {
            SCOPED_TRACE(entry.path().string());
            suvars::TBoard board;
            ASSERT_TRUE(suarq::readBoardFile(entry.path().string(), board).ok());
            const susolve::Grid puzzle = susolve::gridFromBoard(board);
            fastsolve::Grid solution{};
            ASSERT_EQ(fastsolve::solve(gridOf(board), solution), fastsolve::Solutions::one);
            const puzzlegen::Level graded = puzzlegen::gradePuzzle(puzzle);
            Technique hardest = Technique::hiddenSingle;
            Outcome last = Outcome::step;
            for (;;) {
                const suhint::THint hint = suhint::findHint(board);
                last = hint.outcome;
                if (last != Outcome::step) break;
                hardest = std::max(hardest, suhint::hardestTechnique(hint));
                const TCell at = hint.placement.cell;
                ASSERT_EQ(hint.placement.digit, solution[size_t(at.row * 9 + at.column)]);
                // Placed as the player would: an entry, not a clue.
                board.cell[at.column][at.row] = uint8_t(hint.placement.digit);
            }
            switch (graded) {
                case puzzlegen::Level::easy:
                    EXPECT_EQ(last, Outcome::full);
                    EXPECT_LE(hardest, Technique::nakedSingle);
                    break;
                case puzzlegen::Level::medium:
                    EXPECT_EQ(last, Outcome::full);
                    EXPECT_GT(hardest, Technique::nakedSingle);
                    break;
                case puzzlegen::Level::hard:
                    EXPECT_EQ(last, Outcome::beyond);
                    break;
            }
            EXPECT_EQ(graded, level) << "graded apart from its folder";
            ++puzzles;
        }
        EXPECT_GE(puzzles, 50);
    }
}
