// The benchmark's Dancing Links reference against the shared puzzle table, so
// the figures beside the game's solvers compare solvers that all work, and
// the fast solver against it on the benchmark sets.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bench/solver/dlx_reference.h"
#include "bench_sets.h"
#include "game/fastsolve.h"

namespace {

// Reads the puzzle row by row into 81 cells. A character outside 1-9 becomes 0, so "." and "0"
// both mean an empty cell. Text shorter than 81 leaves the remaining cells at 0, and anything
// beyond 81 is ignored.
dlx::Grid parse(const std::string& cells) {
    dlx::Grid g{};
    for (size_t i = 0; i < 81 && i < cells.size(); ++i)
        g[i] = cells[i] >= '1' && cells[i] <= '9' ? static_cast<uint8_t>(cells[i] - '0') : 0;
    return g;
}

// Accepts an answer only if the cells are all 1-9, the givens are kept and the 27 units each hold
// nine different digits. The range test runs first, which keeps the shift by answer[cell] below
// within bits 1 to 9.
bool validAnswer(const dlx::Grid& puzzle, const dlx::Grid& answer) {
    for (int i = 0; i < 81; ++i)
        if (answer[i] < 1 || answer[i] > 9 || (puzzle[i] && puzzle[i] != answer[i])) return false;
    for (int unit = 0; unit < 27; ++unit) {
        int seen = 0;
        for (int k = 0; k < 9; ++k) {
            // Units 0-8 are rows, 9-17 columns and 18-26 boxes. For unit 22 and k 5 the box
            // formula gives row 3 + 1 = 4 and column 3 + 2 = 5, so cell 41.
            int cell = unit < 9 ? unit * 9 + k
                       : unit < 18
                           ? k * 9 + unit - 9
                           : ((unit - 18) / 3 * 3 + k / 3) * 9 + (unit - 18) % 3 * 3 + k % 3;
            seen |= 1 << answer[cell];
        }
        // 0x3FE has bits 1 to 9 set. A unit has nine cells, so a repeated digit leaves some other
        // bit unset.
        if (seen != 0x3FE) return false;
    }
    return true;
}

TEST(ReferenceSolver, SharedPuzzleTable) {
    std::ifstream in(KIRANO_GAME_FIXTURES "/solver_table.txt");
    ASSERT_TRUE(in) << "the shared puzzle table";
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        ++lines;
        std::string cells = line.substr(0, line.find(':'));
        // stoi stops at the first character that is not part of the number, so an answer field
        // after a second colon is ignored.
        int expected = std::stoi(line.substr(line.find(':') + 1));
        dlx::Grid puzzle = parse(cells), answer{};
        EXPECT_EQ(std::min(dlx::countSolutions(puzzle, 2), 2), expected) << cells;
        bool solved = dlx::solve(puzzle, answer);
        EXPECT_EQ(solved, expected > 0) << cells;
        if (solved) {
            EXPECT_TRUE(validAnswer(puzzle, answer)) << cells;
        }
    }
    // Without this a table holding only comments would pass with nothing compared.
    EXPECT_GT(lines, 0);
}

// Counted to two and, when unique, the same answer; the puzzles also with one
// and with two givens taken away, so "several" is compared too.
TEST(ReferenceSolver, AgreesWithTheFastSolverOnTheBenchmarkSets) {
    struct Set {
        const char* file;
        int step;
    };
    const Set sets[] = {{"17clue.txt", 500}, {"top1465.txt", 15}};
    for (const Set& set : sets) {
        const auto puzzles = benchPuzzles(set.file, set.step);
        ASSERT_FALSE(puzzles.empty()) << set.file;
        for (const std::string& text : puzzles) {
            std::string fewer = text;
            for (int cut = 0; cut < 3; ++cut) {
                SCOPED_TRACE(fewer);
                const dlx::Grid puzzle = parse(fewer);
                const int count = dlx::countSolutions(puzzle, 2);
                dlx::Grid unique{}, reference{};
                const fastsolve::Solutions solutions = fastsolve::solve(puzzle, unique);
                // The enumeration is compared by its numeric value: 0 for none, 1 for unique, 2
                // for several.
                EXPECT_EQ(int(solutions), std::min(count, 2));
                // Only a unique solution can be compared cell by cell; with several, the two
                // solvers may each find a different one.
                if (count == 1) {
                    ASSERT_TRUE(dlx::solve(puzzle, reference));
                    EXPECT_EQ(unique, reference);
                }
                // Blanks the first given left in reading order. Pass 0 uses the full puzzle, pass
                // 1 lacks one given and pass 2 lacks two. The puzzle needs at least three givens,
                // because the removal also runs after the last pass.
                fewer[fewer.find_first_of("123456789")] = '.';
            }
        }
    }
}

// Every puzzle of both sets, not a sample: one solution for the fast solver,
// and the reference's answer.
TEST(ReferenceSolver, GivesTheFastSolversAnswerToEveryPuzzleOfBothSets) {
    for (const char* file : {"17clue.txt", "top1465.txt"}) {
        const auto puzzles = benchPuzzles(file, 1);
        ASSERT_FALSE(puzzles.empty()) << file;
        int differ = 0;
        for (const std::string& text : puzzles) {
            const dlx::Grid puzzle = parse(text);
            dlx::Grid unique{}, reference{};
            const bool same = fastsolve::solve(puzzle, unique) == fastsolve::Solutions::one &&
                              dlx::solve(puzzle, reference) && unique == reference &&
                              validAnswer(puzzle, reference);
            if (!same && ++differ <= 5) ADD_FAILURE() << file << ": " << text;
        }
        EXPECT_EQ(differ, 0) << file << ", " << puzzles.size() << " puzzles";
    }
}

}  // namespace
