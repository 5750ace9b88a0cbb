#include "game/fastsolve.h"

#include <bit>

namespace fastsolve {

namespace {

constexpr uint16_t allDigits = 0x1ff;  // bit d-1 stands for digit d

// Units 0-8 are rows, 9-17 columns, 18-26 boxes.
struct TTables {
    uint8_t row[81], column[81], box[81];
    uint8_t unitCells[27][9];
    uint8_t peers[81][20];  // the other cells of a cell's row, column and box
};

constexpr TTables buildTables() {
    TTables t{};
    for (int cell = 0; cell < 81; ++cell) {
        const int r = cell / 9, c = cell % 9, b = 3 * (r / 3) + c / 3;
        t.row[cell] = uint8_t(r);
        t.column[cell] = uint8_t(9 + c);
        t.box[cell] = uint8_t(18 + b);
        t.unitCells[r][c] = uint8_t(cell);
        t.unitCells[9 + c][r] = uint8_t(cell);
        t.unitCells[18 + b][3 * (r % 3) + c % 3] = uint8_t(cell);
    }
    for (int cell = 0; cell < 81; ++cell) {
        int n = 0;
        for (int other = 0; other < 81; ++other)
            if (other != cell && (t.row[other] == t.row[cell] ||
                                  t.column[other] == t.column[cell] || t.box[other] == t.box[cell]))
                t.peers[cell][n++] = uint8_t(other);
    }
    return t;
}

constexpr TTables tables = buildTables();

// Candidates in a mask; a table, as not every target counts bits in one step.
struct TBitCounts {
    uint8_t n[512];
};
constexpr TBitCounts buildBitCounts() {
    TBitCounts t{};
    for (int m = 1; m < 512; ++m) t.n[m] = uint8_t(t.n[m >> 1] + (m & 1));
    return t;
}
constexpr TBitCounts bitCounts = buildBitCounts();

// One search state; a guess works on a copy, so going back costs nothing.
struct TState {
    uint16_t cand[81];  // digits an empty cell still admits; 0 once filled
    uint16_t used[27];  // digits placed in each unit
    uint8_t cell[81];   // 0 = empty
    // Cells left with one candidate, still to fill. Each cell comes here once
    // when it drops to one candidate, and the placement that kills a state
    // may add up to 20 emptied peers, plus the spare slot `place` writes.
    uint8_t forced[81 + 20 + 1];
    uint8_t forcedCount;
    uint8_t empty;
};

// Fills the cell and takes the digit from its peers. False when a peer is
// left with no candidate.
bool place(TState& s, int cell, uint16_t bit) {
    s.cell[cell] = uint8_t(std::countr_zero(bit) + 1);
    s.cand[cell] = 0;
    --s.empty;
    s.used[tables.row[cell]] |= bit;
    s.used[tables.column[cell]] |= bit;
    s.used[tables.box[cell]] |= bit;
    // Branch-free: the peers' candidates are too random to predict.
    unsigned emptied = 0;
    unsigned forced = s.forcedCount;
    for (uint8_t p : tables.peers[cell]) {
        const unsigned m = s.cand[p];
        const unsigned left = m & ~unsigned(bit);
        s.cand[p] = uint16_t(left);
        const unsigned changed = (m & bit) != 0;
        const unsigned low = (left & (left - 1)) == 0;  // one candidate left, or none
        emptied |= changed & unsigned(left == 0);
        s.forced[forced] = p;
        forced += changed & low;
    }
    s.forcedCount = uint8_t(forced);
    return emptied == 0;
}

// Takes digits from an empty cell. False when none is left.
bool eliminate(TState& s, int cell, uint16_t bits) {
    const uint16_t m = s.cand[cell];
    if ((m & bits) == 0) return true;
    const uint16_t left = uint16_t(m & ~bits);
    if (left == 0) return false;
    s.cand[cell] = left;
    if ((left & (left - 1)) == 0) s.forced[s.forcedCount++] = uint8_t(cell);
    return true;
}

// Locked candidates: a digit that a box keeps in one of its rows (or
// columns) leaves the rest of that row; a digit that a row keeps in one box
// leaves the rest of the box; the same for columns. -1 dead, 0 nothing, 1 taken.
int lockedCandidates(TState& s) {
    uint16_t rowSeg[9][3], colSeg[9][3];  // [row][box column], [column][box row]
    for (int r = 0; r < 9; ++r)
        for (int b = 0; b < 3; ++b) {
            const uint16_t* c = &s.cand[r * 9 + 3 * b];
            rowSeg[r][b] = uint16_t(c[0] | c[1] | c[2]);
        }
    for (int col = 0; col < 9; ++col)
        for (int b = 0; b < 3; ++b) {
            const uint16_t* c = &s.cand[27 * b + col];
            colSeg[col][b] = uint16_t(c[0] | c[9] | c[18]);
        }
    int taken = 0;
    for (int band = 0; band < 3; ++band)
        for (int stack = 0; stack < 3; ++stack)
            for (int i = 0; i < 3; ++i) {
                const int r = 3 * band + i, r1 = 3 * band + (i + 1) % 3,
                          r2 = 3 * band + (i + 2) % 3;
                const int s1 = (stack + 1) % 3, s2 = (stack + 2) % 3;
                const uint16_t seg = rowSeg[r][stack];
                // Box keeps the digit in row r: out of the row's other boxes.
                const uint16_t pointing = uint16_t(seg & ~(rowSeg[r1][stack] | rowSeg[r2][stack]));
                if ((pointing & (rowSeg[r][s1] | rowSeg[r][s2])) != 0) {
                    for (int k = 0; k < 3; ++k) {
                        if (!eliminate(s, r * 9 + 3 * s1 + k, pointing)) return -1;
                        if (!eliminate(s, r * 9 + 3 * s2 + k, pointing)) return -1;
                    }
                    taken = 1;
                }
                // Row keeps the digit in this box: out of the box's other rows.
                const uint16_t claiming = uint16_t(seg & ~(rowSeg[r][s1] | rowSeg[r][s2]));
                if ((claiming & (rowSeg[r1][stack] | rowSeg[r2][stack])) != 0) {
                    for (int k = 0; k < 3; ++k) {
                        if (!eliminate(s, r1 * 9 + 3 * stack + k, claiming)) return -1;
                        if (!eliminate(s, r2 * 9 + 3 * stack + k, claiming)) return -1;
                    }
                    taken = 1;
                }
                const int c = 3 * stack + i, c1 = 3 * stack + (i + 1) % 3,
                          c2 = 3 * stack + (i + 2) % 3;
                const int b1 = (band + 1) % 3, b2 = (band + 2) % 3;
                const uint16_t cseg = colSeg[c][band];
                const uint16_t cpointing = uint16_t(cseg & ~(colSeg[c1][band] | colSeg[c2][band]));
                if ((cpointing & (colSeg[c][b1] | colSeg[c][b2])) != 0) {
                    for (int k = 0; k < 3; ++k) {
                        if (!eliminate(s, (3 * b1 + k) * 9 + c, cpointing)) return -1;
                        if (!eliminate(s, (3 * b2 + k) * 9 + c, cpointing)) return -1;
                    }
                    taken = 1;
                }
                const uint16_t cclaiming = uint16_t(cseg & ~(colSeg[c][b1] | colSeg[c][b2]));
                if ((cclaiming & (colSeg[c1][band] | colSeg[c2][band])) != 0) {
                    for (int k = 0; k < 3; ++k) {
                        if (!eliminate(s, (3 * band + k) * 9 + c1, cclaiming)) return -1;
                        if (!eliminate(s, (3 * band + k) * 9 + c2, cclaiming)) return -1;
                    }
                    taken = 1;
                }
            }
    return taken;
}

// Naked singles: cells left with one candidate get it, until none is left.
bool fillForced(TState& s) {
    while (s.forcedCount != 0) {
        const int cell = s.forced[--s.forcedCount];
        const uint16_t m = s.cand[cell];
        if (m == 0) {
            if (s.cell[cell] == 0) return false;
            continue;  // filled meanwhile
        }
        if (!place(s, cell, m)) return false;
    }
    return true;
}

struct TSearch {
    int limit;
    int found = 0;
    Grid first{};
};

enum class Outcome : uint8_t { dead, solved, guess };

// Naked and hidden singles until neither places a digit, then locked
// candidates, and again while they take any. On `guess`, the empty cell with
// the fewest candidates is returned.
Outcome propagate(TState& s, int& guessCell) {
    for (;;) {
        if (!fillForced(s)) return Outcome::dead;
        if (s.empty == 0) return Outcome::solved;
        // Hidden singles: a digit with one place left in a unit goes there.
        bool hidden = false;
        for (int u = 0; u < 27; ++u) {
            const uint8_t* cells = tables.unitCells[u];
            uint16_t once = 0, twice = 0;
            for (int k = 0; k < 9; ++k) {
                const uint16_t m = s.cand[cells[k]];
                twice |= once & m;
                once |= m;
            }
            if ((once | s.used[u]) != allDigits) return Outcome::dead;
            for (uint16_t single = once & ~twice; single != 0; single &= single - 1) {
                const uint16_t bit = single & uint16_t(-single);
                for (int k = 0; k < 9; ++k) {
                    const int cell = cells[k];
                    if ((s.cand[cell] & bit) == 0) continue;
                    if (!place(s, cell, bit)) return Outcome::dead;
                    hidden = true;
                    break;
                }
            }
        }
        if (hidden) continue;
        const int locked = lockedCandidates(s);
        if (locked < 0) return Outcome::dead;
        if (locked > 0) continue;
        int fewest = 10;
        for (int cell = 0; cell < 81; ++cell) {
            const uint16_t m = s.cand[cell];
            if (m == 0) continue;
            const int n = bitCounts.n[m];
            if (n < fewest) {
                fewest = n;
                guessCell = cell;
                if (n == 2) break;
            }
        }
        return Outcome::guess;
    }
}

void search(TState& s, TSearch& run) {
    int cell = 0;
    switch (propagate(s, cell)) {
        case Outcome::dead:
            return;
        case Outcome::solved:
            if (run.found++ == 0)
                for (int i = 0; i < 81; ++i) run.first[i] = s.cell[i];
            return;
        case Outcome::guess:
            break;
    }
    uint16_t digits = s.cand[cell];
    for (; (digits & (digits - 1)) != 0 && run.found < run.limit; digits &= digits - 1) {
        TState next = s;
        if (place(next, cell, digits & uint16_t(-digits))) search(next, run);
    }
    // The last digit needs no copy: this state is not looked at again.
    if (run.found < run.limit && place(s, cell, digits)) search(s, run);
}

enum class Start : uint8_t { ready, dead, brokenGivens };

// Places the givens. Dead when they leave some cell no candidate.
Start start(const Grid& in, TState& s) {
    uint16_t used[27] = {};
    for (int cell = 0; cell < 81; ++cell) {
        const uint8_t v = in[cell];
        if (v == 0) continue;
        if (v > 9) return Start::brokenGivens;
        const uint16_t bit = uint16_t(1u << (v - 1));
        for (int u : {int(tables.row[cell]), int(tables.column[cell]), int(tables.box[cell])}) {
            if ((used[u] & bit) != 0) return Start::brokenGivens;
            used[u] |= bit;
        }
    }
    for (uint16_t& m : s.cand) m = allDigits;
    for (uint16_t& u : s.used) u = 0;
    for (uint8_t& v : s.cell) v = 0;
    s.forcedCount = 0;
    s.empty = 81;
    for (int cell = 0; cell < 81; ++cell)
        if (in[cell] != 0 && !place(s, cell, uint16_t(1u << (in[cell] - 1)))) return Start::dead;
    return Start::ready;
}

int run(const Grid& in, int limit, Grid* first) {
    TState s;
    if (limit < 1 || start(in, s) != Start::ready) return 0;
    TSearch search_{limit};
    search(s, search_);
    if (first != nullptr && search_.found > 0) *first = search_.first;
    return search_.found;
}

}  // namespace

Solutions solve(const Grid& in, Grid& unique) {
    Grid first{};
    const int n = run(in, 2, &first);
    if (n == 1) unique = first;
    return n == 0 ? Solutions::none : n == 1 ? Solutions::one : Solutions::several;
}

Solutions solve(const Grid& in) {
    const int n = run(in, 2, nullptr);
    return n == 0 ? Solutions::none : n == 1 ? Solutions::one : Solutions::several;
}

int countSolutions(const Grid& in, int limit) {
    return run(in, limit, nullptr);
}

bool givensAgree(const Grid& in) {
    TState s;
    return start(in, s) != Start::brokenGivens;
}

}  // namespace fastsolve
