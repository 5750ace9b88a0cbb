// Grading puzzles by the techniques a player needs, and the generator's own
// solution counter (candidate sets and singles, written apart from the game's
// exact-cover search and its fast solver, so each checks the others).
#pragma once

#include <cstdint>

#include "game/suhint.h"
#include "game/susolve.h"

namespace puzzlegen {

using Grid = susolve::Grid;

// The three levels cut the hint's ladder of techniques (game/suhint.h):
// easy   - naked and hidden singles;
// medium - also locked candidates (pointing, claiming) and naked and hidden
//          pairs and triples;
// hard   - the whole ladder, up to forcing chains; a puzzle the ladder
//          cannot finish belongs to no level.
enum class Level : uint8_t { easy = 1, medium = 2, hard = 3 };

// Folder of a level under the data root's "sudoku": facil, medio, dificil.
const char* levelFolder(Level level);

enum class LogicResult : uint8_t { solved, stuck, contradiction };

// Climbs the ladder up to the level's hardest technique until the grid is
// complete, nothing more follows, or a contradiction shows; out holds the
// cells reached. The ladder counts on one solution (unique rectangles).
LogicResult solveWithTechniques(const Grid& in, Level level, Grid& out);

// The hardest technique a level allows, and the level of a technique.
suhint::Technique highestTechnique(Level level);
Level levelOf(suhint::Technique hardest);

// The lowest level whose techniques complete the puzzle, for a puzzle with
// exactly one solution; hard also when the ladder cannot complete it (see
// solveWithTechniques).
Level gradePuzzle(const Grid& puzzle);

// Solutions of the puzzle, counting stops at limit; 0 when givens clash.
int countSolutionsChecked(const Grid& puzzle, int limit = 2);

}  // namespace puzzlegen
