// The "$" command's solver: Sudoku as exact cover (729 candidate placements
// against 324 constraints), searched depth-first with counters, choosing a
// forced constraint first, else one that a one-step look-ahead with unit
// propagation shows to be nearly forced, else the smallest open constraint.
// Its first-found answer is the game's answer on a board with several
// solutions; everything else (counting, uniqueness, a unique answer) goes to
// the fast solver of game/fastsolve.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/suvars.h"

namespace susolve {

// 81 cells row by row, top row first, each row left to right; 0 = empty.
using Grid = std::array<uint8_t, 81>;

enum class SolveStatus : uint8_t {
    solved,        // out holds a complete grid that keeps every given
    noSolution,    // the search was exhausted
    brokenGivens,  // two givens already share a row, column or box
    badInput,      // a value outside 0-9, or fewer than 81 cells in a text
};

// Reads cells as the solver does: "-", ".", "0" and "*" are empty, "1"-"9"
// digits, any other character is skipped. False when fewer than 81 cells.
bool parsePuzzleText(std::string_view text, Grid& grid);

// The first solution the exact-cover search reaches; out is untouched unless solved.
SolveStatus solveGrid(const Grid& in, Grid& out);

// The same answer as solveGrid, sooner: the fast solver settles a board with
// no solution or one, and only a board with several is searched as above.
SolveStatus solveKeepingFirstFound(const Grid& in, Grid& out);

// Text in, 81 characters out ("1"-"9"), or the empty text when there is no
// solution; answered by solveKeepingFirstFound.
std::string solvePuzzle(std::string_view text);

// Number of solutions, counting stops at limit (the fast solver); 0 for
// broken givens or bad values.
int countSolutions(const Grid& in, int limit = 2);

// Placements (rows covered by the main search) made by the last solveGrid.
long lastPlacementCount();

// The game board, row by row, and back; clue flags are not part of a grid.
Grid gridFromBoard(const suvars::TBoard& board);
void copyGridToBoard(const Grid& source, suvars::TBoard& board);

// Completes the game board from its current state, every filled cell taken as
// fixed, with solveKeepingFirstFound; the clue flags stay. False (board
// unchanged) when it has no solution.
bool solveGameBoard();

}  // namespace susolve
