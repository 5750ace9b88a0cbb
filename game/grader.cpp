/*
 * Grades a puzzle by the hardest technique the hint ladder used, and separately counts solutions
 * with its own search. The counter places the givens, then singles until none is left, then tries
 * the candidates of one cell on copies of the state, recursing until the limit is reached. Each
 * digit goes in through place, which keeps the values, the candidate masks and the count of empty
 * cells in step.
 */
#include "game/grader.h"

#include <bit>

#include "game/suhint.h"

namespace puzzlegen {

namespace {

// Units 0-8 rows, 9-17 columns, 18-26 boxes; each lists its nine cells.
struct TUnits {
    int cells[27][9];
    // Eight in the row, eight in the column and the four box cells outside both make 20.
    int peers[81][20];
};

TUnits buildUnits() {
    TUnits u{};
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            u.cells[i][j] = i * 9 + j;
            u.cells[9 + i][j] = j * 9 + i;
            // Box i, cell j, both row by row: i = 4, j = 5 gives row 4, column 5, cell 41.
            u.cells[18 + i][j] = (3 * (i / 3) + j / 3) * 9 + 3 * (i % 3) + j % 3;
        }
    for (int cell = 0; cell < 81; ++cell) {
        int n = 0;
        const int r = cell / 9, c = cell % 9;
        for (int other = 0; other < 81; ++other) {
            const int r2 = other / 9, c2 = other % 9;
            const bool sameBox = r / 3 == r2 / 3 && c / 3 == c2 / 3;
            if (other != cell && (r == r2 || c == c2 || sameBox)) u.peers[cell][n++] = other;
        }
    }
    return u;
}

const TUnits units = buildUnits();

struct TCandidates {
    uint8_t value[81];
    uint16_t cand[81];  // bit d-1: digit d still possible; 0 once the cell is filled
    int empty;
};

// Refuses a filled cell or a digit already struck out, changing nothing. A peer may be left with
// no candidates; singles reports that on a later pass.
bool place(TCandidates& s, int cell, int digit) {
    const uint16_t bit = uint16_t(1u << (digit - 1));
    if (s.value[cell] != 0 || !(s.cand[cell] & bit)) return false;
    s.value[cell] = uint8_t(digit);
    s.cand[cell] = 0;
    --s.empty;
    for (int p : units.peers[cell]) s.cand[p] &= uint16_t(~bit);
    return true;
}

// False when two givens clash.
bool start(const Grid& in, TCandidates& s) {
    s.empty = 81;
    for (int cell = 0; cell < 81; ++cell) {
        s.value[cell] = 0;
        s.cand[cell] = 0x1ff;
    }
    // Needs its own pass: placing a given strikes candidates from later cells, which a shared loop
    // would reset to 0x1ff.
    for (int cell = 0; cell < 81; ++cell)
        if (in[cell] != 0 && (in[cell] > 9 || !place(s, cell, in[cell]))) return false;
    return true;
}

enum Step { none = 0, progress = 1, contradiction = -1 };

// One naked or hidden single, placed.
Step singles(TCandidates& s) {
    for (int cell = 0; cell < 81; ++cell) {
        if (s.value[cell] != 0) continue;
        if (s.cand[cell] == 0) return contradiction;
        // The bit index is one below the digit: a mask of 0x10 has four trailing zeros, so the
        // digit is 5.
        if (std::popcount(unsigned(s.cand[cell])) == 1)
            return place(s, cell, std::countr_zero(unsigned(s.cand[cell])) + 1) ? progress
                                                                                : contradiction;
    }
    for (const auto& unit : units.cells)
        for (int d = 1; d <= 9; ++d) {
            const uint16_t bit = uint16_t(1u << (d - 1));
            int count = 0, where = -1;
            bool placed = false;
            for (int cell : unit) {
                if (s.value[cell] == d) placed = true;
                if (s.cand[cell] & bit) {
                    ++count;
                    where = cell;
                }
            }
            // A placed digit has no candidates left in its unit, so without this test the zero
            // count would pass for a contradiction.
            if (placed) continue;
            if (count == 0) return contradiction;
            if (count == 1) return place(s, where, d) ? progress : contradiction;
        }
    return none;
}

// Singles until the grid is complete, stuck or contradicts itself.
LogicResult deduce(TCandidates& s) {
    // Ends because each progress fills one cell, lowering empty by one.
    for (;;) {
        if (s.empty == 0) return LogicResult::solved;
        const Step step = singles(s);
        if (step == contradiction) return LogicResult::contradiction;
        if (step == none) return LogicResult::stuck;
    }
}

// Singles, then a guess on a cell with the fewest candidates.
void search(const TCandidates& from, int& found, int limit, Grid* first) {
    TCandidates s = from;
    const LogicResult result = deduce(s);
    if (result == LogicResult::contradiction) return;
    if (result == LogicResult::solved) {
        if (found++ == 0 && first)
            for (int cell = 0; cell < 81; ++cell) (*first)[cell] = s.value[cell];
        return;
    }
    // Starts above the possible nine. Once deduce is stuck, each empty cell has at least two
    // candidates, so best is set.
    int best = -1, bestCount = 10;
    for (int cell = 0; cell < 81; ++cell) {
        if (s.value[cell] != 0) continue;
        const int n = std::popcount(unsigned(s.cand[cell]));
        if (n < bestCount) {
            bestCount = n;
            best = cell;
        }
    }
    // Different digits in the same cell lead to different grids, so no solution is counted twice.
    for (int d = 1; d <= 9 && found < limit; ++d) {
        if (!(s.cand[best] & (1u << (d - 1)))) continue;
        TCandidates next = s;
        if (place(next, best, d)) search(next, found, limit, first);
    }
}

}  // namespace

const char* levelFolder(Level level) {
    switch (level) {
        case Level::easy:
            return "facil";
        case Level::medium:
            return "medio";
        case Level::hard:
            return "dificil";
    }
    return "facil";
}

suhint::Technique highestTechnique(Level level) {
    switch (level) {
        case Level::easy:
            return suhint::Technique::nakedSingle;
        case Level::medium:
            return suhint::lastMediumTechnique;
        case Level::hard:
            break;
    }
    return suhint::Technique::forcingChain;
}

Level levelOf(suhint::Technique hardest) {
    // The comparisons need Technique to be declared from easiest to hardest.
    if (hardest <= suhint::Technique::nakedSingle) return Level::easy;
    if (hardest <= suhint::lastMediumTechnique) return Level::medium;
    return Level::hard;
}

LogicResult solveWithTechniques(const Grid& in, Level level, Grid& out) {
    const suhint::TLadderRun run = suhint::climbLadder(in, highestTechnique(level));
    // Written whatever the result, so a stuck or contradictory climb also hands back its cells.
    out = run.reached;
    if (run.contradiction) return LogicResult::contradiction;
    return run.solved ? LogicResult::solved : LogicResult::stuck;
}

Level gradePuzzle(const Grid& puzzle) {
    // The ladder takes the easiest technique at each step, so the hardest one
    // of a whole climb is the lowest level that completes the puzzle.
    return levelOf(suhint::climbLadder(puzzle).hardest);
}

int countSolutionsChecked(const Grid& puzzle, int limit) {
    TCandidates s;
    // The limit is tested here because search checks it only before a guess: a grid that singles
    // complete would count as one even at limit 0.
    if (limit <= 0 || !start(puzzle, s)) return 0;
    int found = 0;
    search(s, found, limit, nullptr);
    return found;
}

}  // namespace puzzlegen
