// The generator's grading and the puzzles it ships: every file parses, has
// one solution, and is solved by the techniques of its folder's level.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "bench_sets.h"
#include "game/generator.h"
#include "game/suarq.h"

namespace fs = std::filesystem;
using puzzlegen::Grid;
using puzzlegen::Level;
using puzzlegen::LogicResult;

namespace {

// A 0 in `partial` is a cell not filled yet and passes, so a half-finished grid agrees as long as
// each digit it does hold matches the solution.
bool agrees(const Grid& partial, const Grid& solution) {
    for (int i = 0; i < 81; ++i)
        if (partial[i] != 0 && partial[i] != solution[i]) return false;
    return true;
}

}  // namespace

TEST(Grader, TechniquesNeverPlaceAWrongDigit) {
    // Hard puzzles exercise every technique; whatever they fill must be right.
    const std::vector<std::string> puzzles = benchPuzzles("top1465.txt", 5);
    ASSERT_FALSE(puzzles.empty());
    int checked = 0, stuckWithSingles = 0, solvedWithPairs = 0;
    for (const std::string& text : puzzles) {
        Grid puzzle{}, solution{};
        ASSERT_TRUE(susolve::parsePuzzleText(text, puzzle));
        ASSERT_EQ(susolve::solveGrid(puzzle, solution), susolve::SolveStatus::solved);
        // Each level starts again from the bare puzzle with an empty grid, so what the easy pass
        // fills cannot help the medium one.
        for (Level level : {Level::easy, Level::medium}) {
            Grid reached{};
            const LogicResult result = puzzlegen::solveWithTechniques(puzzle, level, reached);
            // Being stuck is a fair result here. A contradiction is not, since solveGrid has just
            // found a solution for this same puzzle.
            ASSERT_NE(result, LogicResult::contradiction) << text;
            ASSERT_TRUE(agrees(reached, solution)) << text;
            // The comparison adds 1 when true and 0 when false, so both tallies count puzzles and
            // can be set against `checked`.
            if (level == Level::easy) stuckWithSingles += result == LogicResult::stuck;
            if (level == Level::medium) solvedWithPairs += result == LogicResult::solved;
        }
        ++checked;
    }
    // The set is hard: most need more than singles, and pairs do not settle all.
    EXPECT_GT(stuckWithSingles, checked / 2);
    EXPECT_LT(solvedWithPairs, checked);
}

TEST(Grader, ClashingGivensAreAContradiction) {
    Grid puzzle{};
    // Cells 0 and 4 both lie in the top row, so two 5s there rule out every completion. The grader
    // has to notice the clash, and the counter has to find 0 solutions.
    puzzle[0] = 5;
    puzzle[4] = 5;
    Grid out{};
    EXPECT_EQ(puzzlegen::solveWithTechniques(puzzle, Level::medium, out),
              LogicResult::contradiction);
    EXPECT_EQ(puzzlegen::countSolutionsChecked(puzzle), 0);
}

TEST(Generator, SameSeedSamePuzzles) {
    for (Level level : {Level::easy, Level::medium, Level::hard}) {
        // Each call gets a generator of its own: a and b start from the same state, while c
        // differs only by its seed.
        puzzlegen::TRandom a{77}, b{77}, c{78};
        const auto first = puzzlegen::makePuzzle(a, level);
        const auto again = puzzlegen::makePuzzle(b, level);
        const auto other = puzzlegen::makePuzzle(c, level);
        // This has to be a fatal check, because the results are dereferenced just below and an
        // empty one holds no grid.
        ASSERT_TRUE(first && again && other);
        EXPECT_EQ(*first, *again);
        EXPECT_NE(*first, *other);
        EXPECT_EQ(puzzlegen::gradePuzzle(*first), level);
        int clues = 0;
        for (uint8_t v : *first) clues += v != 0;
        EXPECT_GE(clues, puzzlegen::minimumClues(level));
    }
}

TEST(ShippedPuzzles, EveryFileIsUniqueAndGradedAsItsFolder) {
    const fs::path root = fs::path(KIRANO_BUILD_DATA_ROOT) / "sudoku";
    ASSERT_TRUE(fs::is_directory(root)) << root << ": build the kirano_puzzles target";
    // Declared outside the level loop, so a puzzle repeated in two different folders is caught as
    // well as one repeated within a folder.
    std::set<Grid> seen;
    for (Level level : {Level::easy, Level::medium, Level::hard}) {
        const fs::path folder = root / puzzlegen::levelFolder(level);
        SCOPED_TRACE(folder.string());
        ASSERT_TRUE(fs::exists(folder / "exemplo.sud"));
        std::vector<int> numbers;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE(name);
            // std::stoi reads the leading digits, so 12.sud gives 12, and it throws on a name that
            // starts with none. The example file stays out of the numbering but still goes through
            // all the checks below.
            if (name != "exemplo.sud") numbers.push_back(std::stoi(name));
            suvars::TBoard board;
            ASSERT_TRUE(suarq::readBoardFile(entry.path().string(), board).ok());
            const Grid puzzle = susolve::gridFromBoard(board);
            EXPECT_TRUE(seen.insert(puzzle).second) << "the same puzzle twice";
            EXPECT_EQ(susolve::countSolutions(puzzle, 2), 1);
            Grid solution{};
            ASSERT_EQ(susolve::solveGrid(puzzle, solution), susolve::SolveStatus::solved);
            // Solved by the techniques of its level, and not by those below it.
            Grid reached{};
            EXPECT_EQ(puzzlegen::solveWithTechniques(puzzle, level, reached), LogicResult::solved);
            // Compared before the next check, which passes the same `reached` grid to the weaker
            // level.
            EXPECT_EQ(reached, solution);
            if (level != Level::easy) {
                // Stepping down by one relies on the levels being declared in order of difficulty:
                // hard must get stuck at medium, and medium at easy. Easy has no level below it,
                // hence the guard.
                EXPECT_EQ(puzzlegen::solveWithTechniques(puzzle, Level(int(level) - 1), reached),
                          LogicResult::stuck);
            }
            // Singles only: every step of the game's solver is forced, nothing is undone.
            if (level == Level::easy) {
                int empty = 0;
                for (uint8_t v : puzzle) empty += v == 0;
                // The count belongs to the solveGrid call above, so no other solve may come
                // between them. With 30 givens there are 51 empty cells, and exactly 51 placements
                // mean that no digit was placed twice.
                EXPECT_EQ(susolve::lastPlacementCount(), empty);
            }
        }
        // Named 1.sud .. N.sud, so the chooser's natural order is the puzzle order.
        std::sort(numbers.begin(), numbers.end());
        // Directory order is unspecified, so the numbers are sorted before they are compared with
        // their positions. A gap or a repeat then shows at once: 1, 2, 4 fails at index 2, where 3
        // is expected.
        ASSERT_GE(numbers.size(), 50u);
        for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], int(i) + 1);
    }
}
