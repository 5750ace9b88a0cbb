// Making puzzles: a random complete grid, then clues taken away in
// symmetric pairs while the puzzle keeps one solution and stays within the
// techniques of its level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/grader.h"

namespace puzzlegen {

// A small generator with a fixed sequence for a given seed on every machine.
struct TRandom {
    uint64_t state;
    uint64_t next();
    int below(int n);  // 0 .. n-1
};

Grid randomSolution(TRandom& random);

// Clues a puzzle of the level keeps at least: 34 easy, 28 medium, none hard.
int minimumClues(Level level);

// A puzzle graded exactly `level` by the hint's ladder, with one solution as
// the fast solver counts it; every clue taken away keeps it within the level's
// techniques (hard: within the whole ladder, so hints always finish it);
// nothing after maxAttempts complete grids.
std::optional<Grid> makePuzzle(TRandom& random, Level level, int maxAttempts = 10000);

// The attempts a puzzle made while the player waits may take: medium needs
// about 11 complete grids on average and 75 at worst in 2000 seeds; graded by
// the ladder, a medium puzzle takes 15 ms of processor time at the median and
// 166 ms at worst in 1000 seeds, a hard one 8 and 47 (bench/puzzlegen).
constexpr int playerAttempts = 500;

// The puzzle file: nine lines of nine digits, "0" for an empty cell, CR LF.
std::string puzzleFileText(const Grid& puzzle);

}  // namespace puzzlegen
