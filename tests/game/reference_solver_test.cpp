// The benchmark's Dancing Links reference against the shared puzzle table, so
// the figures beside the game's solver compare two solvers that both work.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "bench/solver/dlx_reference.h"

namespace {

dlx::Grid parse(const std::string& cells) {
    dlx::Grid g{};
    for (size_t i = 0; i < 81 && i < cells.size(); ++i)
        g[i] = cells[i] >= '1' && cells[i] <= '9' ? static_cast<uint8_t>(cells[i] - '0') : 0;
    return g;
}

bool validAnswer(const dlx::Grid& puzzle, const dlx::Grid& answer) {
    for (int i = 0; i < 81; ++i)
        if (answer[i] < 1 || answer[i] > 9 || (puzzle[i] && puzzle[i] != answer[i])) return false;
    for (int unit = 0; unit < 27; ++unit) {
        int seen = 0;
        for (int k = 0; k < 9; ++k) {
            int cell = unit < 9 ? unit * 9 + k
                       : unit < 18
                           ? k * 9 + unit - 9
                           : ((unit - 18) / 3 * 3 + k / 3) * 9 + (unit - 18) % 3 * 3 + k % 3;
            seen |= 1 << answer[cell];
        }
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
        int expected = std::stoi(line.substr(line.find(':') + 1));
        dlx::Grid puzzle = parse(cells), answer{};
        EXPECT_EQ(std::min(dlx::countSolutions(puzzle, 2), 2), expected) << cells;
        bool solved = dlx::solve(puzzle, answer);
        EXPECT_EQ(solved, expected > 0) << cells;
        if (solved) {
            EXPECT_TRUE(validAnswer(puzzle, answer)) << cells;
        }
    }
    EXPECT_GT(lines, 0);
}

}  // namespace
