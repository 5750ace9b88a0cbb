/*
 * Builds a full grid by backtracking, then empties cells in pairs mirrored through the centre. A
 * removal stands only if the fast solver still finds one solution and the hint ladder still
 * finishes within the level; otherwise both digits return from the saved solution. Randomness
 * comes from the caller's TRandom alone, so changing the number or order of draws changes the
 * puzzle a seed gives.
 */
#include "game/generator.h"

#include <bit>
#include <string>
#include <utility>

#include "game/fastsolve.h"

namespace puzzlegen {

uint64_t TRandom::next() {
    // splitmix64
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

int TRandom::below(int n) {
    // n must be above zero, as it is the divisor.
    return int(next() % uint64_t(n));
}

namespace {

// The cell itself is compared too, so it must not already hold d.
bool fits(const Grid& g, int cell, int d) {
    const int r = cell / 9, c = cell % 9, top = r - r % 3, left = c - c % 3;
    for (int i = 0; i < 9; ++i) {
        if (g[r * 9 + i] == d || g[i * 9 + c] == d) return false;
        if (g[(top + i / 3) * 9 + left + i % 3] == d) return false;
    }
    return true;
}

// Fills the grid cell by cell, digits in a random order at each cell.
bool fill(Grid& g, int cell, TRandom& random) {
    if (cell == 81) return true;
    int digits[9];
    for (int i = 0; i < 9; ++i) digits[i] = i + 1;
    for (int i = 8; i > 0; --i) std::swap(digits[i], digits[random.below(i + 1)]);
    for (int d : digits) {
        if (!fits(g, cell, d)) continue;
        g[cell] = uint8_t(d);
        if (fill(g, cell + 1, random)) return true;
        // Cleared before backing up, or fits would see this digit when an earlier cell tries its
        // next one.
        g[cell] = 0;
    }
    return false;
}

}  // namespace

int minimumClues(Level level) {
    // Played by ear, an easy board should not be a sparse one.
    switch (level) {
        case Level::easy:
            return 34;
        case Level::medium:
            return 28;
        case Level::hard:
            return 0;
    }
    return 0;
}

Grid randomSolution(TRandom& random) {
    Grid g{};
    fill(g, 0, random);
    return g;
}

std::optional<Grid> makePuzzle(TRandom& random, Level level, int maxAttempts) {
    // Every clue taken away must leave the puzzle within the level's techniques.
    const suhint::Technique highest = highestTechnique(level);
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        const Grid solution = randomSolution(random);
        Grid puzzle = solution;
        // Cells 0-40 stand for themselves and their mirror through the centre.
        int order[41];
        for (int i = 0; i < 41; ++i) order[i] = i;
        for (int i = 40; i > 0; --i) std::swap(order[i], order[random.below(i + 1)]);
        int clues = 81;
        for (int cell : order) {
            const int mirror = 80 - cell;
            const int removed = cell == mirror ? 1 : 2;
            // Skips rather than stops: at 29 clues on medium a pair would leave 27, but the centre
            // cell alone leaves 28.
            if (clues - removed < minimumClues(level)) continue;
            puzzle[cell] = 0;
            puzzle[mirror] = 0;
            // Uniqueness comes first because the ladder relies on it.
            const bool keep = fastsolve::solve(puzzle) == fastsolve::Solutions::one &&
                              suhint::climbLadder(puzzle, highest).solved;
            if (keep) {
                clues -= removed;
            } else {
                puzzle[cell] = solution[cell];
                puzzle[mirror] = solution[mirror];
            }
        }
        const suhint::TLadderRun run = suhint::climbLadder(puzzle, highest);
        // The climb can end below the level: a hard attempt that needs only singles is dropped and
        // a new grid drawn.
        if (run.solved && levelOf(run.hardest) == level) return puzzle;
    }
    return std::nullopt;
}

std::string puzzleFileText(const Grid& puzzle) {
    std::string text;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) text += char('0' + puzzle[r * 9 + c]);
        text += "\r\n";
    }
    return text;
}

}  // namespace puzzlegen
