#include "game/suhint.h"

#include <algorithm>
#include <array>
#include <bit>

#include "game/fastsolve.h"

namespace suhint {

namespace {

using suvars::DigitSet;
using suvars::UnitKind;

// Cells are numbered row by row here (row * 9 + column); units 0-8 are the
// rows, 9-17 the columns, 18-26 the boxes.
struct TUnitTable {
    int cells[27][9];
};

constexpr TUnitTable buildUnits() {
    TUnitTable t{};
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            t.cells[i][j] = i * 9 + j;
            t.cells[9 + i][j] = j * 9 + i;
            // For the box, i picks the box and j the cell inside it, both row by row: i = 5, j = 7
            // gives row 3 + 2 = 5 and column 6 + 1 = 7, so cell 52.
            t.cells[18 + i][j] = (3 * (i / 3) + j / 3) * 9 + 3 * (i % 3) + j % 3;
        }
    return t;
}

constexpr TUnitTable units = buildUnits();

// The board as values and candidate sets; a filled cell has no candidates.
struct TGrid {
    std::array<uint8_t, 81> value{};
    std::array<DigitSet, 81> cand{};
};

// Digit 1 is bit 0 and digit 9 is bit 8, so the digit must be 1-9; zero would shift by a negative
// amount.
DigitSet bitOf(int digit) {
    return DigitSet(1u << (digit - 1));
}

TCell cellAt(int index) {
    return TCell{index % 9, index / 9};
}

// Unit 22, for example, is box 22 % 9 = 4, the middle one.
TUnit unitAt(int u) {
    const UnitKind kind = u < 9 ? UnitKind::row : u < 18 ? UnitKind::column : UnitKind::box;
    return TUnit{kind, u % 9};
}

int rowUnit(int cell) {
    return cell / 9;
}
int columnUnit(int cell) {
    return 9 + cell % 9;
}
int boxUnit(int cell) {
    return 18 + boxOf(cell % 9, cell / 9);
}

bool inUnit(int u, int cell) {
    return rowUnit(cell) == u || columnUnit(cell) == u || boxUnit(cell) == u;
}

TGrid gridOf(const suvars::TBoard& board) {
    TGrid g;
    for (int cell = 0; cell < 81; ++cell) {
        const TCell at = cellAt(cell);
        // The board is indexed column first while cell numbers run along the rows; cellAt bridges
        // the two.
        g.value[size_t(cell)] = board.cell[at.column][at.row];
        g.cand[size_t(cell)] = g.value[size_t(cell)] != 0
                                   ? DigitSet(0)
                                   : suvars::allowedDigits(board, at.column, at.row);
    }
    return g;
}

bool placedIn(const TGrid& g, int u, int digit) {
    for (int cell : units.cells[u])
        if (g.value[size_t(cell)] == digit) return true;
    return false;
}

// Cells of unit u whose candidates hold the digit, as a mask of unit positions.
int placesMask(const TGrid& g, int u, int digit) {
    // Bit k stands for the k-th cell of the unit, not for a cell number; units.cells[u][k] turns
    // it back. Two digits with equal masks in one unit therefore have the same places, which
    // hiddenPairs relies on.
    int mask = 0;
    for (int k = 0; k < 9; ++k)
        if (g.cand[size_t(units.cells[u][k])] & bitOf(digit)) mask |= 1 << k;
    return mask;
}

bool hiddenSingleIn(const TGrid& g, int u, TPlacement& out) {
    for (int d = 1; d <= 9; ++d) {
        const int mask = placesMask(g, u, d);
        if (std::popcount(unsigned(mask)) != 1 || placedIn(g, u, d)) continue;
        // The position of the single set bit is the place in the unit: mask 16 in unit 18 is
        // position 4, cell 10, so column 1 and row 1.
        out = TPlacement{Technique::hiddenSingle, unitAt(u),
                         cellAt(units.cells[u][std::countr_zero(unsigned(mask))]), d};
        return true;
    }
    return false;
}

// Hidden singles in the boxes, the rows, the columns, then naked singles:
// a box is the smallest place to look, a single cell's candidates the most to weigh.
bool findPlacement(const TGrid& g, TPlacement& out) {
    for (int first : {18, 0, 9})
        for (int u = first; u < first + 9; ++u)
            if (hiddenSingleIn(g, u, out)) return true;
    for (int cell = 0; cell < 81; ++cell)
        if (std::popcount(unsigned(g.cand[size_t(cell)])) == 1) {
            const TCell at = cellAt(cell);
            // Bit positions start at 0 and digits at 1, hence the + 1: a candidate set of 64 has
            // bit 6 set and means digit 7.
            out = TPlacement{Technique::nakedSingle, TUnit{UnitKind::row, at.row}, at,
                             std::countr_zero(unsigned(g.cand[size_t(cell)])) + 1};
            return true;
        }
    return false;
}

// The candidates a step reads, cell by cell: a chain of steps can drop an
// earlier step only when no later one reads what it took away.
using TMask = std::array<DigitSet, 81>;

struct TFound {
    TElimination e;
    TMask reads{};
    int length = 0;  // chains: how much there is to say, to prefer the shortest
};

int indexOf(const TCell& c) {
    return c.row * 9 + c.column;
}

struct TPeers {
    int of[81][20];
};

constexpr TPeers buildPeers() {
    TPeers p{};
    for (int cell = 0; cell < 81; ++cell) {
        int n = 0;
        for (int other = 0; other < 81; ++other) {
            const bool sameBox = (cell / 27 == other / 27) && (cell % 9 / 3 == other % 9 / 3);
            if (other != cell && (cell / 9 == other / 9 || cell % 9 == other % 9 || sameBox))
                p.of[cell][n++] = other;
        }
    }
    return p;
}

constexpr TPeers peers = buildPeers();

bool sees(int a, int b) {
    return a != b && (a / 9 == b / 9 || a % 9 == b % 9 || boxUnit(a) == boxUnit(b));
}

void readUnit(TMask& reads, int u, DigitSet digits) {
    for (int cell : units.cells[u]) reads[size_t(cell)] |= digits;
}

int popcount(unsigned v) {
    return std::popcount(v);
}

// Calls f with every choice of n of the first `size` positions, as a bit mask,
// in increasing order of the positions.
template <typename F>
void choose(int size, int n, F&& f) {
    for (unsigned mask = 0; mask < (1u << size); ++mask)
        if (popcount(mask) == n) f(mask);
}

// Every removal of `digits` from cells that see all of `seen`, outside them.
std::vector<TRemoval> seenByAll(const TGrid& g, const std::vector<int>& seen, DigitSet digits) {
    std::vector<TRemoval> removed;
    for (int cell = 0; cell < 81; ++cell) {
        if (!(g.cand[size_t(cell)] & digits)) continue;
        bool all = true;
        for (int s : seen) all = all && sees(cell, s);
        if (all) removed.push_back(TRemoval{cellAt(cell), DigitSet(g.cand[size_t(cell)] & digits)});
    }
    return removed;
}

void add(std::vector<TFound>& out, TFound&& f) {
    if (!f.e.removed.empty()) out.push_back(std::move(f));
}

// Takes the digits away from every cell of unit `target` outside unit `source`.
std::vector<TRemoval> removalsOutside(const TGrid& g, int target, int source, DigitSet digits) {
    // Only candidates still present are listed, so an empty result means the elimination would
    // change nothing.
    std::vector<TRemoval> removed;
    for (int cell : units.cells[target])
        if (!inUnit(source, cell) && (g.cand[size_t(cell)] & digits))
            removed.push_back(TRemoval{cellAt(cell), DigitSet(g.cand[size_t(cell)] & digits)});
    return removed;
}

// A digit's places in unit u (at least two) that all share one more unit:
// pointing when u is a box (the line loses it), claiming when u is a line.
void lockedCandidates(const TGrid& g, bool boxes, std::vector<TFound>& out) {
    const int first = boxes ? 18 : 0, last = boxes ? 27 : 18;
    for (int u = first; u < last; ++u)
        for (int d = 1; d <= 9; ++d) {
            const int mask = placesMask(g, u, d);
            if (popcount(unsigned(mask)) < 2) continue;
            std::vector<int> cells;
            for (int k = 0; k < 9; ++k)
                if (mask & (1 << k)) cells.push_back(units.cells[u][k]);
            auto shared = [&](int (*unitOf)(int)) {
                return std::all_of(cells.begin(), cells.end(),
                                   [&](int c) { return unitOf(c) == unitOf(cells[0]); });
            };
            std::vector<int> targets;
            if (boxes) {
                if (shared(rowUnit)) targets.push_back(rowUnit(cells[0]));
                if (shared(columnUnit)) targets.push_back(columnUnit(cells[0]));
            } else if (shared(boxUnit)) {
                targets.push_back(boxUnit(cells[0]));
            }
            for (int target : targets) {
                TFound f;
                f.e.technique = boxes ? Technique::pointing : Technique::claiming;
                f.e.unit = unitAt(u);
                f.e.target = unitAt(target);
                f.e.digits = bitOf(d);
                f.e.removed = removalsOutside(g, target, u, bitOf(d));
                readUnit(f.reads, u, bitOf(d));
                add(out, std::move(f));
            }
        }
}

// n cells of a unit that admit n digits between them: the unit's other cells
// lose those digits.
void nakedSubsets(const TGrid& g, int n, Technique technique, std::vector<TFound>& out) {
    for (int u = 0; u < 27; ++u) {
        std::vector<int> open;
        for (int cell : units.cells[u]) {
            const int count = popcount(g.cand[size_t(cell)]);
            if (count >= 2 && count <= n) open.push_back(cell);
        }
        choose(int(open.size()), n, [&](unsigned pick) {
            DigitSet digits = 0;
            std::vector<int> chosen;
            for (size_t k = 0; k < open.size(); ++k)
                if (pick & (1u << k)) {
                    chosen.push_back(open[k]);
                    digits |= g.cand[size_t(open[k])];
                }
            if (popcount(digits) != n) return;
            TFound f;
            f.e.technique = technique;
            f.e.unit = f.e.target = unitAt(u);
            f.e.digits = digits;
            for (int cell : chosen) {
                f.e.cells.push_back(cellAt(cell));
                f.reads[size_t(cell)] = suvars::allDigits;
            }
            if (n == 2) f.e.pair[0] = f.e.cells[0], f.e.pair[1] = f.e.cells[1];
            for (int cell : units.cells[u])
                if (std::find(chosen.begin(), chosen.end(), cell) == chosen.end() &&
                    (g.cand[size_t(cell)] & digits))
                    f.e.removed.push_back(
                        TRemoval{cellAt(cell), DigitSet(g.cand[size_t(cell)] & digits)});
            add(out, std::move(f));
        });
    }
}

// n digits that have n places between them in a unit: those cells lose every
// other digit.
void hiddenSubsets(const TGrid& g, int n, Technique technique, std::vector<TFound>& out) {
    for (int u = 0; u < 27; ++u) {
        std::vector<int> open;
        for (int d = 1; d <= 9; ++d) {
            const int count = popcount(unsigned(placesMask(g, u, d)));
            if (count >= 2 && count <= n) open.push_back(d);
        }
        choose(int(open.size()), n, [&](unsigned pick) {
            DigitSet keep = 0;
            int places = 0;
            for (size_t k = 0; k < open.size(); ++k)
                if (pick & (1u << k)) {
                    keep |= bitOf(open[k]);
                    places |= placesMask(g, u, open[k]);
                }
            if (popcount(unsigned(places)) != n) return;
            TFound f;
            f.e.technique = technique;
            f.e.unit = f.e.target = unitAt(u);
            f.e.digits = keep;
            readUnit(f.reads, u, keep);
            for (int k = 0; k < 9; ++k) {
                if (!(places & (1 << k))) continue;
                const int cell = units.cells[u][k];
                f.e.cells.push_back(cellAt(cell));
                const DigitSet others = DigitSet(g.cand[size_t(cell)] & ~keep);
                if (others) f.e.removed.push_back(TRemoval{cellAt(cell), others});
            }
            if (n == 2) f.e.pair[0] = f.e.cells[0], f.e.pair[1] = f.e.cells[1];
            add(out, std::move(f));
        });
    }
}

// X-wing (n 2), swordfish (3), jellyfish (4): a digit's places in n rows lie
// in n columns (or the other way round): those columns lose it elsewhere.
void fish(const TGrid& g, int n, Technique technique, std::vector<TFound>& out) {
    for (int d = 1; d <= 9; ++d)
        for (int base : {0, 9}) {
            const int cover = base == 0 ? 9 : 0;
            std::vector<int> lines;
            for (int u = base; u < base + 9; ++u) {
                const int count = popcount(unsigned(placesMask(g, u, d)));
                if (count >= 2 && count <= n) lines.push_back(u);
            }
            choose(int(lines.size()), n, [&](unsigned pick) {
                int crossing = 0;
                std::vector<int> chosen;
                for (size_t k = 0; k < lines.size(); ++k)
                    if (pick & (1u << k)) {
                        chosen.push_back(lines[k]);
                        crossing |= placesMask(g, lines[k], d);
                    }
                if (popcount(unsigned(crossing)) != n) return;
                TFound f;
                f.e.technique = technique;
                f.e.digits = bitOf(d);
                for (int u : chosen) {
                    f.e.lines.push_back(unitAt(u));
                    readUnit(f.reads, u, bitOf(d));
                }
                for (int k = 0; k < 9; ++k) {
                    if (!(crossing & (1 << k))) continue;
                    f.e.covers.push_back(unitAt(cover + k));
                    for (int cell : units.cells[cover + k]) {
                        const bool inBase = std::any_of(chosen.begin(), chosen.end(),
                                                        [&](int u) { return inUnit(u, cell); });
                        if (!inBase && (g.cand[size_t(cell)] & bitOf(d)))
                            f.e.removed.push_back(TRemoval{cellAt(cell), bitOf(d)});
                    }
                }
                add(out, std::move(f));
            });
        }
}

DigitSet candOf(const TGrid& g, int cell) {
    return g.cand[size_t(cell)];
}

// XY-wing: a pivot of {a, b} sees a cell of {a, c} and one of {b, c}; one of
// those two holds c, so a cell that sees both cannot.
void xyWings(const TGrid& g, std::vector<TFound>& out) {
    for (int p = 0; p < 81; ++p) {
        const DigitSet pivot = candOf(g, p);
        if (popcount(pivot) != 2) continue;
        const DigitSet a = DigitSet(pivot & -pivot), b = DigitSet(pivot & ~a);
        for (int q1 : peers.of[p]) {
            const DigitSet c1 = candOf(g, q1);
            if (popcount(c1) != 2 || !(c1 & a) || (c1 & b)) continue;
            const DigitSet c = DigitSet(c1 & ~a);
            for (int q2 : peers.of[p]) {
                if (q2 == q1 || candOf(g, q2) != DigitSet(b | c)) continue;
                TFound f;
                f.e.technique = Technique::xyWing;
                f.e.digits = c;
                f.e.cells = {cellAt(p), cellAt(q1), cellAt(q2)};
                f.e.cellDigits = {pivot, c1, candOf(g, q2)};
                for (int x : {p, q1, q2}) f.reads[size_t(x)] = suvars::allDigits;
                f.e.removed = seenByAll(g, {q1, q2}, c);
                std::erase_if(f.e.removed, [&](const TRemoval& r) { return indexOf(r.cell) == p; });
                add(out, std::move(f));
            }
        }
    }
}

// XYZ-wing: a pivot of {a, b, c} sees a cell of {a, c} and one of {b, c}; one
// of the three holds c, so a cell that sees all three cannot.
void xyzWings(const TGrid& g, std::vector<TFound>& out) {
    for (int p = 0; p < 81; ++p) {
        const DigitSet pivot = candOf(g, p);
        if (popcount(pivot) != 3) continue;
        for (int q1 : peers.of[p])
            for (int q2 : peers.of[p]) {
                if (q2 <= q1) continue;
                const DigitSet c1 = candOf(g, q1), c2 = candOf(g, q2);
                if (popcount(c1) != 2 || popcount(c2) != 2 || (c1 & ~pivot) || (c2 & ~pivot) ||
                    DigitSet(c1 | c2) != pivot)
                    continue;
                const DigitSet c = DigitSet(c1 & c2);
                if (popcount(c) != 1) continue;
                TFound f;
                f.e.technique = Technique::xyzWing;
                f.e.digits = c;
                f.e.cells = {cellAt(p), cellAt(q1), cellAt(q2)};
                f.e.cellDigits = {pivot, c1, c2};
                for (int x : {p, q1, q2}) f.reads[size_t(x)] = suvars::allDigits;
                f.e.removed = seenByAll(g, {p, q1, q2}, c);
                add(out, std::move(f));
            }
    }
}

// W-wing: two cells of {a, b} that do not see each other, and a unit where a
// has two places only, one seen by each: one of the two cells holds b.
void wWings(const TGrid& g, std::vector<TFound>& out) {
    for (int x = 0; x < 81; ++x) {
        const DigitSet pair = candOf(g, x);
        if (popcount(pair) != 2) continue;
        for (int y = x + 1; y < 81; ++y) {
            if (candOf(g, y) != pair || sees(x, y)) continue;
            for (int d = 1; d <= 9; ++d) {
                if (!(pair & bitOf(d))) continue;
                const DigitSet other = DigitSet(pair & ~bitOf(d));
                for (int u = 0; u < 27; ++u) {
                    const int mask = placesMask(g, u, d);
                    if (popcount(unsigned(mask)) != 2) continue;
                    int ends[2] = {0, 0}, n = 0;
                    for (int k = 0; k < 9; ++k)
                        if (mask & (1 << k)) ends[n++ & 1] = units.cells[u][k];
                    const int p = ends[0], q = ends[1];
                    if (p == x || p == y || q == x || q == y) continue;
                    int px = p, qy = q;
                    if (!(sees(p, x) && sees(q, y))) std::swap(px, qy);
                    if (!(sees(px, x) && sees(qy, y))) continue;
                    TFound f;
                    f.e.technique = Technique::wWing;
                    f.e.digits = pair;
                    f.e.cells = {cellAt(x), cellAt(y), cellAt(px), cellAt(qy)};
                    f.e.lines = {unitAt(u)};
                    f.e.chain = {TLink{cellAt(px), d, unitAt(u), false, true},
                                 TLink{cellAt(qy), d, unitAt(u), false, true}};
                    f.reads[size_t(x)] = f.reads[size_t(y)] = suvars::allDigits;
                    readUnit(f.reads, u, bitOf(d));
                    f.e.removed = seenByAll(g, {x, y}, other);
                    add(out, std::move(f));
                }
            }
        }
    }
}

// The units in which a and b are a digit's only two places, or -1.
int strongUnit(const TGrid& g, int a, int b, int d) {
    for (int u : {rowUnit(a), columnUnit(a), boxUnit(a)})
        if (inUnit(u, b) && popcount(unsigned(placesMask(g, u, d))) == 2) return u;
    return -1;
}

int weakUnit(int a, int b) {
    for (int u : {rowUnit(a), columnUnit(a), boxUnit(a)})
        if (inUnit(u, b)) return u;
    return -1;
}

// A digit's chains that alternate "only two places" links (strong) with "see
// each other" links (weak), beginning and ending with a strong one: one of the
// ends holds the digit. Colouring uses strong links only.
void digitChains(const TGrid& g, bool strongOnly, Technique technique, std::vector<TFound>& out) {
    constexpr int maxLinks = 9;
    for (int d = 1; d <= 9; ++d) {
        const DigitSet bit = bitOf(d);
        for (int start = 0; start < 81; ++start) {
            if (!(g.cand[size_t(start)] & bit)) continue;
            // States: cell * 2 + 1 after a strong link, cell * 2 after a weak one.
            std::array<int, 162> from;
            from.fill(-2);
            std::vector<int> layer = {start * 2};
            from[size_t(start * 2)] = -1;
            for (int links = 1; links <= maxLinks && !layer.empty(); ++links) {
                std::vector<int> next;
                for (int state : layer) {
                    const int cell = state / 2;
                    const bool wantStrong = state % 2 == 0;
                    for (int other : peers.of[cell]) {
                        if (!(g.cand[size_t(other)] & bit)) continue;
                        if (wantStrong && strongUnit(g, cell, other, d) < 0) continue;
                        if (!wantStrong && strongOnly && strongUnit(g, cell, other, d) < 0)
                            continue;
                        const int to = other * 2 + (wantStrong ? 1 : 0);
                        if (from[size_t(to)] != -2) continue;
                        from[size_t(to)] = state;
                        next.push_back(to);
                    }
                }
                layer = next;
                if (links < 3 || links % 2 == 0) continue;
                for (int state : layer) {
                    const int end = state / 2;
                    if (end <= start) continue;
                    std::vector<int> path;
                    for (int s = state; s != -1; s = from[size_t(s)]) path.push_back(s / 2);
                    std::reverse(path.begin(), path.end());
                    std::vector<int> sorted = path;
                    std::sort(sorted.begin(), sorted.end());
                    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) continue;
                    TFound f;
                    f.e.technique = technique;
                    f.e.digits = bit;
                    f.length = int(path.size());
                    for (size_t k = 0; k < path.size(); ++k) {
                        const int cell = path[k];
                        // The link into this cell.
                        const bool strong = k % 2 == 1 || strongOnly;
                        const int u = k == 0   ? -1
                                      : strong ? strongUnit(g, path[k - 1], cell, d)
                                               : weakUnit(path[k - 1], cell);
                        f.e.chain.push_back(
                            TLink{cellAt(cell), d, u < 0 ? TUnit{} : unitAt(u), false, strong});
                        if (strong && u >= 0) readUnit(f.reads, u, bit);
                    }
                    f.e.removed = seenByAll(g, {start, end}, bit);
                    add(out, std::move(f));
                }
            }
        }
    }
}

// XY-chain: cells of two digits each, one after the other seeing the last:
// if the first is not a, each next one is forced, and the last is a.
void xyChains(const TGrid& g, std::vector<TFound>& out) {
    constexpr int maxCells = 8;
    for (int start = 0; start < 81; ++start) {
        const DigitSet pair = candOf(g, start);
        if (popcount(pair) != 2) continue;
        for (int a = 1; a <= 9; ++a) {
            if (!(pair & bitOf(a))) continue;
            const int b = std::countr_zero(unsigned(pair & ~bitOf(a))) + 1;
            // State: cell * 10 + the digit it holds when the start is not a.
            std::vector<int> from(810, -2);
            std::vector<int> layer = {start * 10 + b};
            from[size_t(start * 10 + b)] = -1;
            for (int cells = 2; cells <= maxCells && !layer.empty(); ++cells) {
                std::vector<int> next;
                for (int state : layer) {
                    const int cell = state / 10, holds = state % 10;
                    for (int other : peers.of[cell]) {
                        const DigitSet c = candOf(g, other);
                        if (other == start || popcount(c) != 2 || !(c & bitOf(holds))) continue;
                        const int then = std::countr_zero(unsigned(c & ~bitOf(holds))) + 1;
                        const int to = other * 10 + then;
                        if (from[size_t(to)] != -2) continue;
                        from[size_t(to)] = state;
                        next.push_back(to);
                    }
                }
                layer = next;
                if (cells < 3) continue;
                for (int state : layer) {
                    if (state % 10 != a || state / 10 <= start) continue;
                    std::vector<int> path;
                    for (int s = state; s != -1; s = from[size_t(s)]) path.push_back(s);
                    std::reverse(path.begin(), path.end());
                    std::vector<int> sorted;
                    for (int s : path) sorted.push_back(s / 10);
                    std::sort(sorted.begin(), sorted.end());
                    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) continue;
                    TFound f;
                    f.e.technique = Technique::xyChain;
                    f.e.digits = bitOf(a);
                    f.length = int(path.size());
                    for (int s : path) {
                        f.e.chain.push_back(TLink{cellAt(s / 10), s % 10, {}, false});
                        f.reads[size_t(s / 10)] = suvars::allDigits;
                    }
                    f.e.removed = seenByAll(g, {start, state / 10}, bitOf(a));
                    add(out, std::move(f));
                }
            }
        }
    }
}

// Four empty cells in two rows, two columns and two boxes cannot end as two
// digits each, or the puzzle would have two solutions. Type 1: three corners
// admit a and b only, so the fourth is neither. Type 2: two admit a and b only
// and the two others one more digit c, the same: one of them is c.
void uniqueRectangles(const TGrid& g, bool type1, std::vector<TFound>& out) {
    for (int r1 = 0; r1 < 9; ++r1)
        for (int r2 = r1 + 1; r2 < 9; ++r2)
            for (int c1 = 0; c1 < 9; ++c1)
                for (int c2 = c1 + 1; c2 < 9; ++c2) {
                    if ((r1 / 3 == r2 / 3) == (c1 / 3 == c2 / 3)) continue;  // two boxes only
                    const int corner[4] = {r1 * 9 + c1, r1 * 9 + c2, r2 * 9 + c1, r2 * 9 + c2};
                    DigitSet common = suvars::allDigits;
                    for (int x : corner) common &= candOf(g, x);
                    if (popcount(common) < 2) continue;
                    for (int a = 1; a <= 9; ++a)
                        for (int b = a + 1; b <= 9; ++b) {
                            const DigitSet ab = DigitSet(bitOf(a) | bitOf(b));
                            if ((common & ab) != ab) continue;
                            std::vector<int> floor, roof;
                            for (int x : corner) (candOf(g, x) == ab ? floor : roof).push_back(x);
                            TFound f;
                            f.e.technique =
                                type1 ? Technique::uniqueRectangle1 : Technique::uniqueRectangle2;
                            f.e.digits = ab;
                            for (int x : corner) {
                                f.e.cells.push_back(cellAt(x));
                                f.e.cellDigits.push_back(candOf(g, x));
                                f.reads[size_t(x)] = suvars::allDigits;
                            }
                            if (type1 && floor.size() == 3) {
                                f.e.removed = {TRemoval{cellAt(roof[0]), ab}};
                            } else if (!type1 && floor.size() == 2 && sees(roof[0], roof[1]) &&
                                       candOf(g, roof[0]) == candOf(g, roof[1]) &&
                                       popcount(candOf(g, roof[0])) == 3) {
                                const DigitSet extra = DigitSet(candOf(g, roof[0]) & ~ab);
                                f.e.removed = seenByAll(g, {roof[0], roof[1]}, extra);
                                f.e.digits = DigitSet(ab | extra);
                            }
                            add(out, std::move(f));
                        }
                }
}

// Singles followed from one assumed digit, with what each placement rests on,
// until a cell or a unit runs out of digits.
struct TPropagation {
    TGrid g;
    // Which placement took each candidate away: -1 when it was gone before.
    std::array<std::array<int8_t, 9>, 81> cause;
    struct TPlaced {
        int cell, digit, unit;  // unit -1: the cell's only digit
    };
    std::vector<TPlaced> placed;
};

void placeTracked(TPropagation& p, int cell, int digit, int unit) {
    const int step = int(p.placed.size());
    p.placed.push_back({cell, digit, unit});
    for (int d = 1; d <= 9; ++d)
        if (d != digit && (p.g.cand[size_t(cell)] & bitOf(d)))
            p.cause[size_t(cell)][size_t(d - 1)] = int8_t(step);
    p.g.value[size_t(cell)] = uint8_t(digit);
    p.g.cand[size_t(cell)] = 0;
    for (int other : peers.of[cell])
        if (p.g.cand[size_t(other)] & bitOf(digit)) {
            p.g.cand[size_t(other)] &= DigitSet(~bitOf(digit));
            p.cause[size_t(other)][size_t(digit - 1)] = int8_t(step);
        }
}

// A mark beside the digits of what a chain reads: a filled cell it counts on.
constexpr DigitSet filledMark = DigitSet(1u << 9);

// Marks the placements that took away the digits of `digits` from the cell,
// or, for what was gone before, what the chain reads of the board.
void needCell(const TGrid& start, const TPropagation& p, int cell, DigitSet digits,
              std::vector<bool>& needed, TMask& reads) {
    if (start.value[size_t(cell)] != 0) {
        reads[size_t(cell)] |= filledMark;
        return;
    }
    for (int d = 1; d <= 9; ++d) {
        if (!(digits & bitOf(d))) continue;
        if (!(start.cand[size_t(cell)] & bitOf(d))) {
            reads[size_t(cell)] |= bitOf(d);
        } else if (const int step = p.cause[size_t(cell)][size_t(d - 1)]; step >= 0) {
            needed[size_t(step)] = true;
        }
    }
}

// What a chain started from the propagated grid reads, taken back to the
// placements of the propagation or to the board.
void needReads(const TGrid& start, const TPropagation& p, const TMask& inner,
               std::vector<bool>& needed, TMask& reads) {
    for (int cell = 0; cell < 81; ++cell) {
        const DigitSet r = inner[size_t(cell)];
        if (!r) continue;
        if ((r & filledMark) && start.value[size_t(cell)] == 0) {
            for (size_t step = 0; step < p.placed.size(); ++step)
                if (p.placed[step].cell == cell) needed[step] = true;
            // The filled cell's other digits went with its placement.
        }
        if (start.value[size_t(cell)] != 0) continue;
        if (DigitSet(r & suvars::allDigits))
            needCell(start, p, cell, DigitSet(r & suvars::allDigits), needed, reads);
    }
}

// Singles from the digit d in the cell until a contradiction; false when they
// stop first (or run past `limit`).
bool propagate(TPropagation& p, int cell, int d, int limit, int& deadCell, int& deadUnit,
               int& deadDigit) {
    for (auto& c : p.cause) c.fill(-1);
    placeTracked(p, cell, d, -1);
    deadCell = deadUnit = -1;
    deadDigit = 0;
    for (;;) {
        for (int c = 0; c < 81 && deadCell < 0; ++c)
            if (p.g.value[size_t(c)] == 0 && p.g.cand[size_t(c)] == 0) deadCell = c;
        for (int u = 0; u < 27 && deadCell < 0 && deadUnit < 0; ++u)
            for (int x = 1; x <= 9; ++x)
                if (placesMask(p.g, u, x) == 0 && !placedIn(p.g, u, x)) {
                    deadUnit = u;
                    deadDigit = x;
                    break;
                }
        if (deadCell >= 0 || deadUnit >= 0) return true;
        if (int(p.placed.size()) > limit) return false;
        TPlacement next;
        if (!findPlacement(p.g, next)) return false;
        int unit = -1;
        if (next.technique == Technique::hiddenSingle)
            for (int u = 0; u < 27; ++u)
                if (unitAt(u) == next.unit) unit = u;
        placeTracked(p, indexOf(next.cell), next.digit, unit);
    }
}

std::vector<TLink> linksOf(const TPropagation& p, const std::vector<bool>& needed) {
    std::vector<TLink> links;
    for (size_t step = 1; step < p.placed.size(); ++step) {
        if (!needed[step]) continue;
        const TPropagation::TPlaced& s = p.placed[step];
        links.push_back(TLink{cellAt(s.cell), s.digit,
                              s.unit < 0 ? TUnit{UnitKind::row, s.cell / 9} : unitAt(s.unit),
                              s.unit < 0});
    }
    return links;
}

// Follows the placements back from what is needed, each to what it rests on.
void traceBack(const TGrid& g, const TPropagation& p, std::vector<bool>& needed, TMask& reads) {
    for (int step = int(p.placed.size()) - 1; step > 0; --step) {
        if (!needed[size_t(step)]) continue;
        const TPropagation::TPlaced& s = p.placed[size_t(step)];
        if (s.unit < 0) {
            needCell(g, p, s.cell, DigitSet(suvars::allDigits & ~bitOf(s.digit)), needed, reads);
        } else {
            for (int c : units.cells[s.unit])
                if (c != s.cell) needCell(g, p, c, bitOf(s.digit), needed, reads);
        }
    }
}

// The contradiction that the digit d in the cell leads to within `limit`
// placements, told as the placements it rests on; false when none shows.
// `deep`: where the singles stop, a cell of two digits each of which leads
// to a contradiction of its own closes the chain too.
bool contradiction(const TGrid& g, int cell, int d, int limit, bool deep, TFound& found) {
    TPropagation p{g, {}, {}};
    int deadCell = -1, deadUnit = -1, deadDigit = 0;
    std::vector<TLink> tail;
    std::vector<std::vector<TLink>> cases;
    std::vector<bool> needed;
    TMask reads{};
    if (propagate(p, cell, d, limit, deadCell, deadUnit, deadDigit)) {
        needed.assign(p.placed.size(), false);
        if (deadCell >= 0) {
            needCell(g, p, deadCell, suvars::allDigits, needed, reads);
            tail.push_back(TLink{cellAt(deadCell), 0, TUnit{UnitKind::row, deadCell / 9}, true});
        } else {
            for (int c : units.cells[deadUnit]) needCell(g, p, c, bitOf(deadDigit), needed, reads);
            tail.push_back(TLink{{}, deadDigit, unitAt(deadUnit), false});
        }
    } else {
        if (!deep || int(p.placed.size()) > limit) return false;
        // A cell of two digits where both ways break down.
        bool split = false;
        for (int c2 = 0; c2 < 81 && !split; ++c2) {
            const DigitSet two = p.g.cand[size_t(c2)];
            if (popcount(two) != 2) continue;
            std::vector<TFound> ways;
            for (int x = 1; x <= 9; ++x) {
                if (!(two & bitOf(x))) continue;
                TFound way;
                if (!contradiction(p.g, c2, x, limit, false, way)) break;
                ways.push_back(std::move(way));
            }
            if (ways.size() != 2) continue;
            split = true;
            needed.assign(p.placed.size(), false);
            needCell(g, p, c2, DigitSet(suvars::allDigits & ~two), needed, reads);
            for (const TFound& way : ways) {
                needReads(g, p, way.reads, needed, reads);
                cases.push_back(way.e.chain);
            }
            tail.push_back(TLink{cellAt(c2), 0, TUnit{UnitKind::row, c2 / 9}, false});
        }
        if (!split) return false;
    }
    traceBack(g, p, needed, reads);
    found = TFound{};
    found.e.technique = Technique::forcingChain;
    found.e.digits = bitOf(d);
    found.e.chain.push_back(TLink{cellAt(cell), d, {}, false});
    for (const TLink& link : linksOf(p, needed)) found.e.chain.push_back(link);
    found.e.chain.insert(found.e.chain.end(), tail.begin(), tail.end());
    found.e.cases = cases;
    found.e.removed = {TRemoval{cellAt(cell), bitOf(d)}};
    // The filled cells it counts on stay marked for a chain around this one.
    found.reads = reads;
    found.length = int(found.e.chain.size());
    for (const auto& way : cases) found.length += int(way.size());
    return true;
}

// Forcing chains, the shortest first; `first` stops at the first one found.
// Only where no chain of singles breaks down does one go on through a cell
// of two digits (`deep`), which costs far more.
void forcingChains(const TGrid& g, bool first, bool deep, std::vector<TFound>& out) {
    constexpr int limit = 60;
    for (bool inner : {false, true}) {
        if (inner && (!deep || !out.empty())) break;
        // Cells of two digits first: their chains are the easiest to follow.
        for (int size = 2; size <= 9; ++size)
            for (int cell = 0; cell < 81; ++cell) {
                if (popcount(g.cand[size_t(cell)]) != size) continue;
                for (int d = 1; d <= 9; ++d) {
                    if (!(g.cand[size_t(cell)] & bitOf(d))) continue;
                    TFound f;
                    if (!contradiction(g, cell, d, limit, inner, f)) continue;
                    out.push_back(std::move(f));
                    if (first) return;
                }
            }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TFound& a, const TFound& b) { return a.length < b.length; });
}

// Every elimination of one technique, in the order a player would look.
void eliminationsOf(const TGrid& g, Technique t, bool unique, bool first,
                    std::vector<TFound>& out) {
    switch (t) {
        case Technique::hiddenSingle:
        case Technique::nakedSingle:
            break;
        case Technique::pointing:
            lockedCandidates(g, true, out);
            break;
        case Technique::claiming:
            lockedCandidates(g, false, out);
            break;
        case Technique::nakedPair:
            nakedSubsets(g, 2, t, out);
            break;
        case Technique::hiddenPair:
            hiddenSubsets(g, 2, t, out);
            break;
        case Technique::nakedTriple:
            nakedSubsets(g, 3, t, out);
            break;
        case Technique::hiddenTriple:
            hiddenSubsets(g, 3, t, out);
            break;
        case Technique::xWing:
            fish(g, 2, t, out);
            break;
        case Technique::nakedQuad:
            nakedSubsets(g, 4, t, out);
            break;
        case Technique::hiddenQuad:
            hiddenSubsets(g, 4, t, out);
            break;
        case Technique::xyWing:
            xyWings(g, out);
            break;
        case Technique::xyzWing:
            xyzWings(g, out);
            break;
        case Technique::wWing:
            wWings(g, out);
            break;
        case Technique::swordfish:
            fish(g, 3, t, out);
            break;
        case Technique::jellyfish:
            fish(g, 4, t, out);
            break;
        case Technique::simpleColouring:
            digitChains(g, true, t, out);
            break;
        case Technique::uniqueRectangle1:
            if (unique) uniqueRectangles(g, true, out);
            break;
        case Technique::uniqueRectangle2:
            if (unique) uniqueRectangles(g, false, out);
            break;
        case Technique::xChain:
            digitChains(g, false, t, out);
            break;
        case Technique::xyChain:
            xyChains(g, out);
            break;
        case Technique::forcingChain:
            // The grader (first) keeps to chains of singles: a puzzle it
            // accepts never needs more; a board from elsewhere may.
            forcingChains(g, first, !first, out);
            break;
    }
    if (t != Technique::forcingChain && t >= Technique::simpleColouring)
        std::stable_sort(out.begin(), out.end(),
                         [](const TFound& a, const TFound& b) { return a.length < b.length; });
}

void apply(TGrid& g, const TElimination& e) {
    for (const TRemoval& r : e.removed) g.cand[size_t(indexOf(r.cell))] &= DigitSet(~r.digits);
}

// What a placement reads: the digit across its unit, or the cell's other digits.
TMask placementReads(const TPlacement& p) {
    TMask reads{};
    if (p.technique == Technique::nakedSingle) {
        reads[size_t(indexOf(p.cell))] = suvars::allDigits;
    } else {
        for (int u = 0; u < 27; ++u)
            if (unitAt(u) == p.unit) readUnit(reads, u, bitOf(p.digit));
    }
    return reads;
}

// Keeps, from the last step back, only the eliminations (and of each only the
// candidates) that the placement or a later kept step reads.
std::vector<TElimination> trimmed(const std::vector<TFound>& chain, const TPlacement& placement) {
    TMask needed = placementReads(placement);
    std::vector<TElimination> kept;
    for (size_t k = chain.size(); k-- > 0;) {
        TElimination e = chain[k].e;
        std::vector<TRemoval> used;
        for (const TRemoval& r : e.removed)
            if (const DigitSet d = DigitSet(r.digits & needed[size_t(indexOf(r.cell))]); d)
                used.push_back(TRemoval{r.cell, d});
        if (used.empty()) continue;
        e.removed = used;
        for (int cell = 0; cell < 81; ++cell) needed[size_t(cell)] |= chain[k].reads[size_t(cell)];
        kept.push_back(e);
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

bool isFull(const TGrid& g) {
    return std::all_of(g.value.begin(), g.value.end(), [](uint8_t v) { return v != 0; });
}

bool broken(const TGrid& g) {
    for (int cell = 0; cell < 81; ++cell)
        if (g.value[size_t(cell)] == 0 && g.cand[size_t(cell)] == 0) return true;
    for (int u = 0; u < 27; ++u)
        for (int d = 1; d <= 9; ++d)
            if (placesMask(g, u, d) == 0 && !placedIn(g, u, d)) return true;
    return false;
}

void placeDigit(TGrid& g, int cell, int digit) {
    g.value[size_t(cell)] = uint8_t(digit);
    g.cand[size_t(cell)] = 0;
    for (int other : peers.of[cell]) g.cand[size_t(other)] &= DigitSet(~bitOf(digit));
}

constexpr Technique firstElimination = Technique::pointing;

// The techniques looked at together: one elimination of any of the first four
// that settles a cell wins over a chain of easier ones; past them, each
// technique is tried alone, so that a chain of easy steps wins over a hard one.
constexpr Technique lastOfFirstTier = Technique::hiddenPair;

// The next step on the candidates: a single, else eliminations that lead to
// one; false when the ladder has nothing left.
bool nextStep(const TGrid& grid, bool unique, TPlacement& placement,
              std::vector<TElimination>& eliminations) {
    eliminations.clear();
    if (findPlacement(grid, placement)) return true;
    TGrid reduced = grid;
    std::vector<TFound> chain;
    for (;;) {
        bool applied = false;
        for (int t = int(firstElimination); t < techniqueCount && !applied; ++t) {
            std::vector<TFound> all;
            const int last = t == int(firstElimination) ? int(lastOfFirstTier) : t;
            for (; t <= last; ++t) eliminationsOf(reduced, Technique(t), unique, false, all);
            --t;
            if (all.empty()) continue;
            for (const TFound& f : all) {
                TGrid tried = reduced;
                apply(tried, f.e);
                if (findPlacement(tried, placement)) {
                    chain.push_back(f);
                    eliminations = trimmed(chain, placement);
                    return true;
                }
            }
            // No one elimination settles a cell: keep the easiest and look again.
            chain.push_back(all.front());
            apply(reduced, all.front().e);
            applied = true;
        }
        if (!applied) return false;
    }
}

std::array<uint8_t, 81> valuesOf(const suvars::TBoard& board, bool cluesOnly) {
    std::array<uint8_t, 81> grid{};
    for (int cell = 0; cell < 81; ++cell) {
        const TCell at = cellAt(cell);
        // With cluesOnly, the player's entries are left as 0, as if those cells were empty.
        if (!cluesOnly || board.clue[at.column][at.row])
            grid[size_t(cell)] = board.cell[at.column][at.row];
    }
    return grid;
}

// Why a board without a solution has none, as far as one look shows.
THint diagnose(const TGrid& g) {
    THint hint;
    for (int cell = 0; cell < 81; ++cell)
        if (g.value[size_t(cell)] == 0 && g.cand[size_t(cell)] == 0) {
            hint.outcome = Outcome::deadCell;
            hint.cell = cellAt(cell);
            return hint;
        }
    // Reached only when every empty cell still admits some digit. A digit already standing in the
    // unit also has no candidates there, so placedIn must tell the two cases apart.
    for (int u = 0; u < 27; ++u)
        for (int d = 1; d <= 9; ++d)
            if (placesMask(g, u, d) == 0 && !placedIn(g, u, d)) {
                hint.outcome = Outcome::noPlace;
                hint.unit = unitAt(u);
                hint.digit = d;
                return hint;
            }
    hint.outcome = Outcome::noSolution;
    return hint;
}

}  // namespace

int boxOf(int column, int row) {
    return 3 * (row / 3) + column / 3;
}

THint findHint(const suvars::TBoard& board) {
    THint hint;
    if (suvars::isBoardFull(board)) {
        hint.outcome = Outcome::full;
        return hint;
    }
    const fastsolve::Grid values = valuesOf(board, false);
    if (!fastsolve::givensAgree(values)) {
        hint.outcome = Outcome::noSolution;
        return hint;
    }
    const TGrid grid = gridOf(board);
    fastsolve::Grid solution{};
    const bool uniqueClues =
        fastsolve::solve(valuesOf(board, true), solution) == fastsolve::Solutions::one;
    if (uniqueClues) {
        for (int cell = 0; cell < 81; ++cell)
            if (values[size_t(cell)] != 0 && values[size_t(cell)] != solution[size_t(cell)]) {
                hint.outcome = Outcome::wrongEntry;
                hint.cell = cellAt(cell);
                return hint;
            }
    } else if (fastsolve::solve(values) == fastsolve::Solutions::none) {
        return diagnose(grid);
    }
    // The board has a solution from here on, so no step below meets a
    // contradiction; a rectangle may count on one solution only when the clues
    // have one.
    const bool unique = uniqueClues;
    hint.outcome = Outcome::step;
    if (nextStep(grid, unique, hint.placement, hint.eliminations)) return hint;
    hint = THint{};
    hint.outcome = Outcome::beyond;
    return hint;
}

TLadderRun climbLadder(const fastsolve::Grid& puzzle, Technique highest) {
    TLadderRun run;
    if (!fastsolve::givensAgree(puzzle)) {
        run.contradiction = true;
        return run;
    }
    TGrid g;
    g.cand.fill(suvars::allDigits);
    for (int cell = 0; cell < 81; ++cell)
        if (puzzle[size_t(cell)] != 0) placeDigit(g, cell, puzzle[size_t(cell)]);
    auto use = [&](Technique t) {
        ++run.uses[int(t)];
        run.hardest = std::max(run.hardest, t);
    };
    for (;;) {
        if (isFull(g)) {
            run.solved = true;
            break;
        }
        if (broken(g)) {
            run.contradiction = true;
            break;
        }
        TPlacement p;
        if (findPlacement(g, p)) {
            placeDigit(g, indexOf(p.cell), p.digit);
            use(p.technique);
            continue;
        }
        bool applied = false;
        for (int t = int(firstElimination); t <= int(highest) && !applied; ++t) {
            std::vector<TFound> all;
            eliminationsOf(g, Technique(t), true, true, all);
            if (all.empty()) continue;
            apply(g, all.front().e);
            use(Technique(t));
            applied = true;
        }
        if (!applied) break;
    }
    for (int cell = 0; cell < 81; ++cell) run.reached[size_t(cell)] = g.value[size_t(cell)];
    return run;
}

Technique hardestTechnique(const THint& hint) {
    // The comparison follows the order of the enumerators in Technique, so a new technique must be
    // declared at its place in difficulty. The result means something only for a hint whose
    // outcome is a step.
    Technique hardest = hint.placement.technique;
    for (const TElimination& e : hint.eliminations) hardest = std::max(hardest, e.technique);
    return hardest;
}

TDigitPlaces digitPlaces(const suvars::TBoard& board, int digit, int column, int row) {
    TDigitPlaces places;
    // Input out of range gets the default answer: nine to place, nothing present and no places.
    if (digit < 1 || digit > 9 || column < 0 || column > 8 || row < 0 || row > 8) return places;
    const TGrid g = gridOf(board);
    for (int cell = 0; cell < 81; ++cell)
        if (g.value[size_t(cell)] == digit) --places.toPlace;
    // A board with more than nine of the digit would count below zero: ten of them give -1,
    // reported as 0.
    places.toPlace = std::max(places.toPlace, 0);
    const int cell = row * 9 + column;
    // The pointers lead into places itself, so the loop below fills the three answers directly.
    const std::pair<int, TUnitPlaces*> asked[] = {{rowUnit(cell), &places.row},
                                                  {columnUnit(cell), &places.column},
                                                  {boxUnit(cell), &places.box}};
    for (const auto& [u, out] : asked)
        for (int c : units.cells[u]) {
            if (g.value[size_t(c)] == digit) {
                // If the digit stands twice in the unit, the later cell in unit order is the one
                // kept.
                out->present = true;
                out->where = cellAt(c);
            }
            if (g.cand[size_t(c)] & bitOf(digit)) out->places.push_back(cellAt(c));
        }
    return places;
}

}  // namespace suhint
