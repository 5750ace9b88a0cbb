// The fast solver against the shared puzzle table and the exact-cover search
// on the benchmark sets, and the "$" command keeping its first-found answer
// on boards with several solutions.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench_sets.h"
#include "game/fastsolve.h"
#include "game/susolve.h"
#include "game/suvars.h"
#include "solver_table.h"

using fastsolve::Solutions;
using susolve::Grid;

namespace {

// Compares the fast solver with three references: the answers stored in the puzzle table, small
// hand-made boards, and the exact-cover search run on benchmark puzzles. Puzzle texts go through
// gridOf into a Grid, are solved, and the result is compared as a whole grid or turned back into
// text. The last two tests are about solveKeepingFirstFound, which must return the exact-cover
// search's own first answer even when a board has several. The constant is a complete valid grid
// from which the edge cases are cut.
const std::string solvedGrid =
    "643972581891645237527831649784253916256198374319467852432786195968514723175329468";

}  // namespace

// Counting stops at two, so a table entry of 2 stands for two or more solutions. The same entry is
// compared with the Solutions value cast to int, so the test relies on none, one and several being
// 0, 1 and 2.
TEST(FastSolver, SharedPuzzleTable) {
    const auto table = readTable();
    ASSERT_FALSE(table.empty());
    for (const TableLine& t : table) {
        SCOPED_TRACE("solver_table.txt line " + std::to_string(t.line));
        const Grid puzzle = gridOf(t.puzzle);
        EXPECT_EQ(fastsolve::countSolutions(puzzle, 2), t.solutions);
        // Sevens in all 81 cells can be no solver's answer, so any write to the output shows up. A
        // zeroed grid would hide a solver that merely clears it.
        Grid untouched{};
        untouched.fill(7);
        Grid unique = untouched;
        const Solutions solutions = fastsolve::solve(puzzle, unique);
        EXPECT_EQ(int(solutions), t.solutions);
        EXPECT_EQ(fastsolve::solve(puzzle), solutions);
        if (solutions == Solutions::one) {
            EXPECT_EQ(textOf(unique), t.answer);
        } else {
            EXPECT_EQ(unique, untouched) << "written without a unique answer";
        }
    }
}

// Keeps two questions apart: whether the givens clash with each other, and whether the board can
// be completed. The two "givens agree" rows have no clash and still no solution.
TEST(FastSolver, EdgeCases) {
    struct Case {
        const char* label;
        std::string puzzle;
        Solutions solutions;
        bool givensAgree;
    };
    const std::string dots(81, '.');
    std::string oneHole = solvedGrid;
    oneHole[80] = '.';
    std::string clash = solvedGrid;
    // Swapping the first two digits, 6 and 4, leaves the top row and the box intact. The clash is
    // in the columns: the first now has a second 4, the second a second 6.
    std::swap(clash[0], clash[1]);
    // Index = 9 * row + column, counted from 0. The second 7 is at 63, row 7 of column 0; the
    // second 3 at 10, row 1 column 1, sharing only the box. The 9 at 44 is in column 8, so cell 8
    // loses its last digit. In the final row the nines at 10 and 22 bar the first two boxes, and
    // 1, 2, 3 fill the rest of the top row.
    const Case cases[] = {
        {"empty board", dots, Solutions::several, true},
        {"solved board", solvedGrid, Solutions::one, true},
        {"one empty cell, the last", oneHole, Solutions::one, true},
        {"full board with two cells swapped", clash, Solutions::none, false},
        {"same digit twice in a row", "5...5" + dots.substr(5), Solutions::none, false},
        {"same digit twice in a column", "7" + dots.substr(1, 62) + "7" + dots.substr(64),
         Solutions::none, false},
        {"same digit twice in a box only", "3.........3" + dots.substr(11), Solutions::none, false},
        {"givens agree, a cell has no digit left",
         "12345678" + dots.substr(8, 36) + "9" + dots.substr(45), Solutions::none, true},
        {"givens agree, no place for 9 in the top row", "......123.9...........9" + dots.substr(23),
         Solutions::none, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Grid puzzle = gridOf(c.puzzle);
        Grid unique{};
        EXPECT_EQ(fastsolve::solve(puzzle, unique), c.solutions);
        EXPECT_EQ(fastsolve::givensAgree(puzzle), c.givensAgree);
        if (c.solutions == Solutions::one) {
            EXPECT_EQ(textOf(unique), solvedGrid);
        }
    }
    // A value above 9 is reported as having no solution by all three functions; it must not be
    // used as a digit.
    Grid outOfRange{};
    outOfRange[40] = 10;
    EXPECT_EQ(fastsolve::solve(outOfRange), Solutions::none);
    EXPECT_FALSE(fastsolve::givensAgree(outOfRange));
    EXPECT_EQ(fastsolve::countSolutions(outOfRange, 2), 0);
}

TEST(FastSolver, CountStopsAtTheLimitAndNotBefore) {
    struct Case {
        std::string puzzle;
        int limit;
        int count;
    };
    // Two digits taken out of a rectangle: exactly two solutions.
    const std::string rectangle =
        "64397..8189164..37527831649784253916256198374319467852432786195968514723175329468";
    const std::string empty(81, '.');
    // The expected count is the smaller of the limit and the true number of solutions: the
    // rectangle gives 1 at limit 1 but stays at 2 when 5 are allowed. A limit of 0 gives 0 even
    // though solutions exist.
    const Case cases[] = {
        {rectangle, 1, 1}, {rectangle, 2, 2},  {rectangle, 5, 2}, {empty, 1, 1},
        {empty, 40, 40},   {solvedGrid, 3, 1}, {rectangle, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fastsolve::countSolutions(gridOf(c.puzzle), c.limit), c.count)
            << c.puzzle << " limit " << c.limit;
}

// How many digits the search tries on guessed cells, counted by the solver:
// none when the givens settle the grid or clash, both of a two-way cell when
// each leads to an answer.
TEST(FastSolver, CountsTheDigitsTriedOnGuessedCells) {
    struct Case {
        const char* label;
        std::string puzzle;
        Solutions solutions;
        long guesses;
    };
    std::string clash = solvedGrid;
    std::swap(clash[0], clash[1]);
    const Case cases[] = {
        {"solved board", solvedGrid, Solutions::one, 0},
        {"clashing givens", clash, Solutions::none, 0},
        {"two digits taken out of a rectangle",
         "64397..8189164..37527831649784253916256198374319467852432786195968514723175329468",
         Solutions::several, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Grid unique{};
        long guesses = -1;
        EXPECT_EQ(fastsolve::solve(gridOf(c.puzzle), unique, guesses), c.solutions);
        EXPECT_EQ(guesses, c.guesses);
    }
}

// The search tree, the same on every machine: the cell guessed is one with
// the fewest digits and, among those, the most empty cells in its row,
// column and box. Taking the first such cell instead tried 244 digits on the
// 17-clue sample and 3,684 on the top1465 sample; this search tries 98 and
// 1,994. The bounds sit halfway.
TEST(FastSolver, SearchesTheSampleSetsWithFewGuesses) {
    struct Set {
        const char* file;
        int puzzles;
        long mostGuesses;
    };
    const Set sets[] = {{"17clue.txt", 50, 170}, {"top1465.txt", 98, 2800}};
    for (const Set& set : sets) {
        SCOPED_TRACE(set.file);
        std::ifstream in(std::string(KIRANO_GAME_FIXTURES) + "/bench-sample/" + set.file);
        ASSERT_TRUE(in);
        int puzzles = 0;
        long total = 0;
        for (std::string text; std::getline(in, text);) {
            if (text.empty()) continue;
            Grid unique{};
            long guesses = 0;
            ASSERT_EQ(fastsolve::solve(gridOf(text), unique, guesses), Solutions::one) << text;
            total += guesses;
            ++puzzles;
        }
        EXPECT_EQ(puzzles, set.puzzles);
        EXPECT_LE(total, set.mostGuesses);
    }
}

// Unique puzzles have one answer whoever finds it: the fast solver's must be
// the exact-cover search's, and both must see one solution.
TEST(FastSolver, AgreesWithTheExactCoverSearchOnTheBenchmarkSets) {
    struct Set {
        const char* file;
        int step;
    };
    const Set sets[] = {{"17clue.txt", 250}, {"top1465.txt", 8}};
    for (const Set& set : sets) {
        const auto puzzles = benchPuzzles(set.file, set.step);
        ASSERT_FALSE(puzzles.empty()) << set.file;
        for (const std::string& text : puzzles) {
            const Grid puzzle = gridOf(text);
            Grid reference{}, unique{};
            // Assertions end the test at the first failing puzzle, so the grids are compared only
            // after both solvers have reported success.
            ASSERT_EQ(susolve::solveGrid(puzzle, reference), susolve::SolveStatus::solved) << text;
            ASSERT_EQ(fastsolve::solve(puzzle, unique), Solutions::one) << text;
            EXPECT_EQ(unique, reference) << text;
        }
    }
}

// Boards with several solutions: a benchmark puzzle with one or two givens
// taken away, and the table's own. "$" must answer what the exact-cover
// search reaches first, on the grid and on the game board.
TEST(SolveCommand, KeepsTheFirstFoundAnswerOnBoardsWithSeveralSolutions) {
    std::vector<std::string> boards;
    for (const TableLine& t : readTable())
        if (t.solutions == 2) boards.push_back(t.puzzle);
    for (const std::string& text : benchPuzzles("17clue.txt", 2000)) {
        std::string fewer = text;
        // Blanks the first two givens in reading order. The original solution still fits the
        // reduced board, so it cannot become unsolvable.
        for (size_t i = 0, removed = 0; i < fewer.size() && removed < 2; ++i)
            if (fewer[i] >= '1' && fewer[i] <= '9') {
                fewer[i] = '.';
                ++removed;
            }
        boards.push_back(fewer);
    }
    // Guards against a nearly empty list, with which the loop below would pass while checking very
    // little.
    ASSERT_GT(boards.size(), 5u);
    for (const std::string& text : boards) {
        SCOPED_TRACE(text);
        const Grid puzzle = gridOf(text);
        // A board with a single solution would prove nothing here, since any correct solver would
        // then give the same answer.
        ASSERT_EQ(fastsolve::solve(puzzle), Solutions::several);
        Grid first{}, answer{};
        ASSERT_EQ(susolve::solveGrid(puzzle, first), susolve::SolveStatus::solved);
        ASSERT_EQ(susolve::solveKeepingFirstFound(puzzle, answer), susolve::SolveStatus::solved);
        EXPECT_EQ(answer, first);
        EXPECT_EQ(susolve::solvePuzzle(text), textOf(first));

        // Repeats the check through the game's shared board: the puzzle is placed there, solved in
        // place and read back as a Grid.
        suvars::TBoard board;
        susolve::copyGridToBoard(puzzle, board);
        suvars::reset();
        suvars::setBoard(board);
        ASSERT_TRUE(susolve::solveGameBoard());
        EXPECT_EQ(susolve::gridFromBoard(suvars::board()), first);
    }
}

// Covers solvable and unsolvable table entries alike; answers are compared only when there is one.
TEST(SolveCommand, StatusesMatchTheExactCoverSearch) {
    for (const TableLine& t : readTable()) {
        SCOPED_TRACE("solver_table.txt line " + std::to_string(t.line));
        const Grid puzzle = gridOf(t.puzzle);
        Grid first{}, answer{};
        const auto status = susolve::solveGrid(puzzle, first);
        EXPECT_EQ(susolve::solveKeepingFirstFound(puzzle, answer), status);
        if (status == susolve::SolveStatus::solved) {
            EXPECT_EQ(answer, first);
        }
    }
    // Here a digit out of range has its own status, badInput, whereas fastsolve::solve reports
    // such a grid as having no solution.
    Grid outOfRange{};
    outOfRange[3] = 12;
    Grid out{};
    EXPECT_EQ(susolve::solveKeepingFirstFound(outOfRange, out), susolve::SolveStatus::badInput);
}
