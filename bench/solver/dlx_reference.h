// A plain Dancing Links (Knuth's Algorithm X) Sudoku solver, written for the
// benchmark as a reference beside the game's solver: no look-ahead, always the
// column with the fewest rows.
#pragma once

#include <array>
#include <cstdint>

namespace dlx {

using Grid = std::array<uint8_t, 81>;  // 0 = empty, 1-9

// Fills `out` with the first solution found; false when there is none or the
// givens break a rule. `limit` > 1 counts solutions up to it instead (see count).
bool solve(const Grid& in, Grid& out);
int countSolutions(const Grid& in, int limit);

}  // namespace dlx
