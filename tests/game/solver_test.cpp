// The solver against the shared puzzle table (with the generator's checker
// beside it), its statuses and text reading, the game board, and a sample
// of the benchmark sets.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench_sets.h"
#include "game/grader.h"
#include "game/susolve.h"
#include "solver_table.h"

using susolve::Grid;
using susolve::SolveStatus;

namespace {

// A complete grid that breaks no rule and keeps every given of the puzzle.
::testing::AssertionResult solves(const Grid& puzzle, const Grid& answer) {
    // Filled cells are checked before the units, so each digit is known to be 1 to 9 when it is
    // used as a shift count below.
    for (int i = 0; i < 81; ++i) {
        if (answer[i] < 1 || answer[i] > 9)
            return ::testing::AssertionFailure() << "cell " << i << " not filled";
        if (puzzle[i] != 0 && puzzle[i] != answer[i])
            return ::testing::AssertionFailure() << "given " << i << " changed";
    }
    for (int u = 0; u < 27; ++u) {
        unsigned seen = 0;
        for (int k = 0; k < 9; ++k) {
            // Units 0-8 are rows, 9-17 columns and 18-26 boxes. For u = 22 and k = 5 the box is
            // the middle one and the cell is 41, which is row 4, column 5.
            const int cell = u < 9 ? u * 9 + k
                             : u < 18
                                 ? k * 9 + (u - 9)
                                 : (3 * ((u - 18) / 3) + k / 3) * 9 + 3 * ((u - 18) % 3) + k % 3;
            seen |= 1u << answer[cell];
        }
        // 0x3fe has bits 1 to 9 set. Nine cells can set all nine bits only when no digit repeats,
        // so this one comparison covers both a missing and a doubled digit.
        if (seen != 0x3fe) return ::testing::AssertionFailure() << "unit " << u << " repeats";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Each line goes through three entry points that must agree: the count, the grid solver and the
// text solver. The count is limited to 2 because the table writes 2 for two or more.
TEST(PuzzleTable, GameSolver) {
    const auto table = readTable();
    ASSERT_FALSE(table.empty());
    for (const TableLine& t : table) {
        SCOPED_TRACE("solver_table.txt line " + std::to_string(t.line));
        const Grid puzzle = gridOf(t.puzzle);
        EXPECT_EQ(susolve::countSolutions(puzzle, 2), t.solutions);
        Grid out{};
        const SolveStatus status = susolve::solveGrid(puzzle, out);
        const std::string text = susolve::solvePuzzle(t.puzzle);
        if (t.solutions == 0) {
            // Either reason for having no answer is accepted here, broken givens or a failed
            // search; the exact status is tested in StatusSaysWhyThereIsNoAnswer.
            EXPECT_NE(status, SolveStatus::solved);
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_EQ(status, SolveStatus::solved);
        // The failure is already recorded above; going on would compare a grid that holds no
        // answer.
        if (status != SolveStatus::solved) continue;
        EXPECT_TRUE(solves(puzzle, out));
        EXPECT_EQ(text, textOf(out));
        // With several solutions this is the first-found answer: a change to the
        // look-ahead or to the branching order shows here.
        EXPECT_FALSE(t.answer.empty()) << "a line with a solution names its answer";
        EXPECT_EQ(textOf(out), t.answer);
        EXPECT_EQ(text, t.answer);
    }
}

TEST(PuzzleTable, GeneratorChecker) {
    for (const TableLine& t : readTable()) {
        SCOPED_TRACE("solver_table.txt line " + std::to_string(t.line));
        const Grid puzzle = gridOf(t.puzzle);
        EXPECT_EQ(puzzlegen::countSolutionsChecked(puzzle, 2), t.solutions);
        // The whole ladder of techniques, which counts on one solution: what it
        // fills is the answer's, and a puzzle without a solution is never solved.
        if (t.solutions == 2) continue;
        Grid out{};
        const auto result = puzzlegen::solveWithTechniques(puzzle, puzzlegen::Level::hard, out);
        if (t.solutions == 0) {
            EXPECT_NE(result, puzzlegen::LogicResult::solved);
            continue;
        }
        EXPECT_NE(result, puzzlegen::LogicResult::contradiction);
        // The techniques may stop before the grid is complete, and such a result is no failure.
        // Cells still at 0 are skipped, but each digit that was filled in must match the answer.
        for (size_t i = 0; i < 81; ++i)
            if (out[i] != 0) {
                EXPECT_EQ(out[i], t.answer[i] - '0') << "cell " << i;
            }
        if (result == puzzlegen::LogicResult::solved) {
            EXPECT_EQ(textOf(out), t.answer);
        }
    }
}

TEST(Solver, StatusSaysWhyThereIsNoAnswer) {
    struct Case {
        const char* label;
        std::string puzzle;
        SolveStatus status;
    };
    const std::string dots(81, '.');
    // Each broken case repeats a digit in one kind of unit alone; the two 3s, at cells 0 and 10,
    // share a box but neither row nor column. In the last case no unit repeats a digit: the 9s at
    // cells 10 and 22 bar the first two boxes of the top row, and 1, 2, 3 fill the rest of it.
    // That takes a search for a place, not a check of the givens.
    const Case cases[] = {
        {"same digit twice in a row", "5...5" + dots.substr(5), SolveStatus::brokenGivens},
        {"same digit twice in a column", "7" + dots.substr(1, 62) + "7" + dots.substr(64),
         SolveStatus::brokenGivens},
        {"same digit twice in a box only", "3.........3" + dots.substr(11),
         SolveStatus::brokenGivens},
        {"no place for 9 in the top row", "......123.9...........9" + dots.substr(23),
         SolveStatus::noSolution},
    };
    for (const Case& c : cases) {
        Grid out{};
        EXPECT_EQ(susolve::solveGrid(gridOf(c.puzzle), out), c.status) << c.label;
    }
    Grid bad{};
    // The grid is filled directly, since puzzle text has one character per cell and cannot express
    // 10. The count has no status to return, so bad input gives 0 there, just like a puzzle
    // without a solution.
    bad[40] = 10;
    Grid out{};
    EXPECT_EQ(susolve::solveGrid(bad, out), SolveStatus::badInput);
    EXPECT_EQ(susolve::countSolutions(bad, 2), 0);
}

TEST(Solver, ReadsTextAsTheCommandBuildsIt) {
    const std::string plain =
        "...97.5.1...64..37.27831.4...4....16....9....31....8...3.78619.96..14...1.5.29...";
    const std::string answer = susolve::solvePuzzle(plain);
    // Fixes the length first: an empty answer would make the comparisons below pass if they all
    // failed alike.
    ASSERT_EQ(answer.size(), 81u);
    // Nine lines with CR LF and blanks: the extra characters are skipped.
    std::string lines;
    for (int r = 0; r < 9; ++r) lines += " " + plain.substr(r * 9, 9) + "\r\n";
    EXPECT_EQ(susolve::solvePuzzle(lines), answer);
    // "0", "-" and "*" are empty cells as well as ".".
    std::string mixed = plain;
    // n advances on empty cells alone, so the four marks take turns and each of them is used.
    for (size_t i = 0, n = 0; i < mixed.size(); ++i)
        if (mixed[i] == '.') mixed[i] = "0-*."[n++ % 4];
    EXPECT_EQ(susolve::solvePuzzle(mixed), answer);
    // Too few cells, or none: no answer.
    EXPECT_EQ(susolve::solvePuzzle(plain.substr(0, 80)), "");
    EXPECT_EQ(susolve::solvePuzzle(""), "");
    // The length of the text is not what counts: 200 characters without a single cell still give
    // no answer.
    EXPECT_EQ(susolve::solvePuzzle(std::string(200, 'x')), "");
}

TEST(Solver, SingleEmptyCellTakesOnePlacement) {
    const std::string solved =
        "643972581891645237527831649784253916256198374319467852432786195968514723175329468";
    std::string puzzle = solved;
    // Cell 40 is row 4, column 4, where the row lacks only the 9. One placement finishes the grid,
    // so a higher count would mean that the solver did needless work or counted wrongly.
    puzzle[40] = '.';
    Grid out{};
    ASSERT_EQ(susolve::solveGrid(gridOf(puzzle), out), SolveStatus::solved);
    EXPECT_EQ(textOf(out), solved);
    EXPECT_EQ(susolve::lastPlacementCount(), 1);
}

TEST(Solver, SolveGameBoardKeepsTheClueFlags) {
    const std::string puzzle =
        "...97.5.1...64..37.27831.4...4....16....9....31....8...3.78619.96..14...1.5.29...";
    suvars::TBoard board;
    for (int i = 0; i < 81; ++i)
        if (puzzle[i] != '.') {
            board.cell[i % 9][i / 9] = uint8_t(puzzle[i] - '0');
            board.clue[i % 9][i / 9] = true;
        }
    // Stored without a clue flag. After solving, the cell must still be an entry, while the clue 9
    // at column 3, row 0 must still be a clue.
    board.cell[0][0] = 6;  // an entry that agrees with the solution
    suvars::reset();
    suvars::setBoard(board);
    ASSERT_TRUE(susolve::solveGameBoard());
    EXPECT_EQ(textOf(susolve::gridFromBoard(suvars::board())),
              "643972581891645237527831649784253916256198374319467852432786195968514723175329468");
    EXPECT_FALSE(suvars::isClue(0, 0));
    EXPECT_TRUE(suvars::isClue(3, 0));

    // An entry that makes the board impossible: refused, nothing written.
    board.cell[0][0] = 2;
    suvars::setBoard(board);
    EXPECT_FALSE(susolve::solveGameBoard());
    EXPECT_EQ(suvars::cellValue(0, 0), 2);
    EXPECT_EQ(suvars::cellValue(1, 0), 0);
}

TEST(Solver, BenchmarkSetsSample) {
    struct Set {
        const char* file;
        int step;
    };
    const Set sets[] = {{"17clue.txt", 250}, {"top1465.txt", 8}};
    for (const Set& set : sets) {
        const auto puzzles = benchPuzzles(set.file, set.step);
        // Without this check an empty set would pass, as the loop below would have nothing to
        // test.
        ASSERT_FALSE(puzzles.empty()) << set.file;
        for (const std::string& text : puzzles) {
            Grid puzzle{}, out{};
            ASSERT_TRUE(susolve::parsePuzzleText(text, puzzle)) << text;
            ASSERT_EQ(susolve::solveGrid(puzzle, out), SolveStatus::solved) << text;
            // No answers are at hand for these puzzles, so the result is tested against the rules
            // and the givens instead of a stored grid.
            EXPECT_TRUE(solves(puzzle, out)) << text;
        }
    }
}
