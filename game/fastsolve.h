// The fast solver: where each digit may still go, as one 27-bit word per band
// of three rows; naked singles, the rows' hidden singles and locked
// candidates (inside a band, and between boxes and columns across bands)
// propagated before every guess, and each guess made on an empty cell with
// the fewest candidates, the one with the most empty cells in its row,
// column and box. It answers whether a grid has no solution, one or several,
// and gives the answer when there is exactly one.
// The order in which it finds solutions is its own: the "$" command keeps the
// first-found answer of susolve's search on boards with several solutions.
#pragma once

#include <array>
#include <cstdint>

namespace fastsolve {

// 81 cells row by row, top row first, each row left to right; 0 = empty.
using Grid = std::array<uint8_t, 81>;

enum class Solutions : uint8_t { none, one, several };

// None also for a value outside 0-9 or two equal givens in a row, column or
// box. `unique` is written only when the answer is one.
Solutions solve(const Grid& in, Grid& unique);
Solutions solve(const Grid& in);

// As above, also giving how many digits were tried on guessed cells: the size
// of the search, the same on every machine (0 when propagation alone settles
// the grid or the givens clash).
Solutions solve(const Grid& in, Grid& unique, long& guesses);

// Solutions counted up to limit (at least 1); 0 as for none above.
int countSolutions(const Grid& in, int limit);

// Whether the givens are in range and no two share a digit in a unit.
bool givensAgree(const Grid& in);

}  // namespace fastsolve
