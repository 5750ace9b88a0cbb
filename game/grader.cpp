#include "game/grader.h"

#include <bit>

namespace puzzlegen {

namespace {

// Units 0-8 rows, 9-17 columns, 18-26 boxes; each lists its nine cells.
struct TUnits {
    int cells[27][9];
    int peers[81][20];
};

TUnits buildUnits() {
    TUnits u{};
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            u.cells[i][j] = i * 9 + j;
            u.cells[9 + i][j] = j * 9 + i;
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

int boxOf(int cell) {
    return 3 * (cell / 27) + (cell % 9) / 3;
}

struct TCandidates {
    uint8_t value[81];
    uint16_t cand[81];  // bit d-1: digit d still possible; 0 once the cell is filled
    int empty;
};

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
            if (placed) continue;
            if (count == 0) return contradiction;
            if (count == 1) return place(s, where, d) ? progress : contradiction;
        }
    return none;
}

bool eliminate(TCandidates& s, int cell, uint16_t bits) {
    if (!(s.cand[cell] & bits)) return false;
    s.cand[cell] &= uint16_t(~bits);
    return true;
}

// Pointing (a box's candidates for a digit on one line) and claiming (a
// line's candidates for a digit in one box).
bool lockedCandidates(TCandidates& s) {
    bool changed = false;
    for (int u = 0; u < 27; ++u)
        for (int d = 1; d <= 9; ++d) {
            const uint16_t bit = uint16_t(1u << (d - 1));
            int first = -1;
            bool sameRow = true, sameColumn = true, sameBox = true;
            for (int cell : units.cells[u]) {
                if (!(s.cand[cell] & bit)) continue;
                if (first < 0) {
                    first = cell;
                    continue;
                }
                sameRow = sameRow && cell / 9 == first / 9;
                sameColumn = sameColumn && cell % 9 == first % 9;
                sameBox = sameBox && boxOf(cell) == boxOf(first);
            }
            if (first < 0) continue;
            int target = -1;  // the unit whose other cells lose the digit
            if (u >= 18 && sameRow)
                target = first / 9;
            else if (u >= 18 && sameColumn)
                target = 9 + first % 9;
            else if (u < 18 && sameBox)
                target = 18 + boxOf(first);
            if (target < 0) continue;
            for (int cell : units.cells[target]) {
                bool inSource = false;
                for (int c2 : units.cells[u]) inSource = inSource || c2 == cell;
                if (!inSource) changed = eliminate(s, cell, bit) || changed;
            }
        }
    return changed;
}

bool nakedPairs(TCandidates& s) {
    bool changed = false;
    for (const auto& unit : units.cells)
        for (int i = 0; i < 9; ++i) {
            const uint16_t pair = s.cand[unit[i]];
            if (std::popcount(unsigned(pair)) != 2) continue;
            for (int j = i + 1; j < 9; ++j) {
                if (s.cand[unit[j]] != pair) continue;
                for (int k = 0; k < 9; ++k)
                    if (k != i && k != j) changed = eliminate(s, unit[k], pair) || changed;
            }
        }
    return changed;
}

bool hiddenPairs(TCandidates& s) {
    bool changed = false;
    for (const auto& unit : units.cells) {
        uint16_t where[10] = {};  // bit k: the unit's k-th cell may hold the digit
        for (int k = 0; k < 9; ++k)
            for (int d = 1; d <= 9; ++d)
                if (s.cand[unit[k]] & (1u << (d - 1))) where[d] |= uint16_t(1u << k);
        for (int d1 = 1; d1 <= 9; ++d1) {
            if (std::popcount(unsigned(where[d1])) != 2) continue;
            for (int d2 = d1 + 1; d2 <= 9; ++d2) {
                if (where[d2] != where[d1]) continue;
                const uint16_t keep = uint16_t((1u << (d1 - 1)) | (1u << (d2 - 1)));
                for (int k = 0; k < 9; ++k)
                    if (where[d1] & (1u << k))
                        changed = eliminate(s, unit[k], uint16_t(0x1ff & ~keep)) || changed;
            }
        }
    }
    return changed;
}

LogicResult deduce(TCandidates& s, Level level) {
    for (;;) {
        if (s.empty == 0) return LogicResult::solved;
        const Step step = singles(s);
        if (step == contradiction) return LogicResult::contradiction;
        if (step == progress) continue;
        if (level == Level::easy) return LogicResult::stuck;
        if (lockedCandidates(s) || nakedPairs(s) || hiddenPairs(s)) continue;
        return LogicResult::stuck;
    }
}

// Singles, then a guess on a cell with the fewest candidates.
void search(const TCandidates& from, int& found, int limit, Grid* first) {
    TCandidates s = from;
    const LogicResult result = deduce(s, Level::easy);
    if (result == LogicResult::contradiction) return;
    if (result == LogicResult::solved) {
        if (found++ == 0 && first)
            for (int cell = 0; cell < 81; ++cell) (*first)[cell] = s.value[cell];
        return;
    }
    int best = -1, bestCount = 10;
    for (int cell = 0; cell < 81; ++cell) {
        if (s.value[cell] != 0) continue;
        const int n = std::popcount(unsigned(s.cand[cell]));
        if (n < bestCount) {
            bestCount = n;
            best = cell;
        }
    }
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

LogicResult solveWithTechniques(const Grid& in, Level level, Grid& out) {
    TCandidates s;
    if (!start(in, s)) return LogicResult::contradiction;
    if (level == Level::hard) {
        int found = 0;
        search(s, found, 1, &out);
        return found > 0 ? LogicResult::solved : LogicResult::contradiction;
    }
    const LogicResult result = deduce(s, level);
    for (int cell = 0; cell < 81; ++cell) out[cell] = s.value[cell];
    return result;
}

Level gradePuzzle(const Grid& puzzle) {
    Grid out;
    if (solveWithTechniques(puzzle, Level::easy, out) == LogicResult::solved) return Level::easy;
    if (solveWithTechniques(puzzle, Level::medium, out) == LogicResult::solved)
        return Level::medium;
    return Level::hard;
}

int countSolutionsChecked(const Grid& puzzle, int limit) {
    TCandidates s;
    if (limit <= 0 || !start(puzzle, s)) return 0;
    int found = 0;
    search(s, found, limit, nullptr);
    return found;
}

}  // namespace puzzlegen
