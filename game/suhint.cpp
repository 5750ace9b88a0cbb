/*
 * Turns a board into candidate sets and looks for the next step a player could take, or for the
 * reason there is none. findHint first rules out full and contradictory boards, then tries
 * singles, then eliminations that expose a single. The finders read a TGrid without changing it
 * and return eliminations as data; only apply takes candidates away, and findHint does that on
 * copies. Rows, columns and boxes share one table of 27 units, so one loop serves all three.
 * digitPlaces uses the same table and candidates to answer for one digit around one cell.
 */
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
void lockedCandidates(const TGrid& g, bool boxes, std::vector<TElimination>& out) {
    const int first = boxes ? 18 : 0, last = boxes ? 27 : 18;
    for (int u = first; u < last; ++u)
        for (int d = 1; d <= 9; ++d) {
            const int mask = placesMask(g, u, d);
            // One place is a hidden single, not a locked candidate. With no place at all, shared
            // would hold trivially and cells[0] would read an empty vector.
            if (std::popcount(unsigned(mask)) < 2) continue;
            std::vector<int> cells;
            for (int k = 0; k < 9; ++k)
                if (mask & (1 << k)) cells.push_back(units.cells[u][k]);
            auto shared = [&](int (*unitOf)(int)) {
                return std::all_of(cells.begin(), cells.end(),
                                   [&](int c) { return unitOf(c) == unitOf(cells[0]); });
            };
            std::vector<int> targets;
            if (boxes) {
                // Two different cells cannot share both row and column, so at most one of these
                // two adds a target.
                if (shared(rowUnit)) targets.push_back(rowUnit(cells[0]));
                if (shared(columnUnit)) targets.push_back(columnUnit(cells[0]));
            } else if (shared(boxUnit)) {
                targets.push_back(boxUnit(cells[0]));
            }
            for (int target : targets) {
                TElimination e;
                e.technique = boxes ? Technique::pointing : Technique::claiming;
                e.unit = unitAt(u);
                e.target = unitAt(target);
                e.digits = bitOf(d);
                e.removed = removalsOutside(g, target, u, bitOf(d));
                if (!e.removed.empty()) out.push_back(e);
            }
        }
}

void nakedPairs(const TGrid& g, std::vector<TElimination>& out) {
    for (int u = 0; u < 27; ++u)
        for (int i = 0; i < 9; ++i) {
            const int a = units.cells[u][i];
            const DigitSet pair = g.cand[size_t(a)];
            if (std::popcount(unsigned(pair)) != 2) continue;
            // Starting after i reports each pair once per unit. A pair lying in both a line and a
            // box comes up once for each, with that unit's own removals.
            for (int j = i + 1; j < 9; ++j) {
                const int b = units.cells[u][j];
                // Filled cells have an empty candidate set, so they can never equal a set of two
                // digits.
                if (g.cand[size_t(b)] != pair) continue;
                TElimination e;
                e.technique = Technique::nakedPair;
                e.unit = e.target = unitAt(u);
                e.digits = pair;
                e.pair[0] = cellAt(a);
                e.pair[1] = cellAt(b);
                for (int cell : units.cells[u])
                    if (cell != a && cell != b && (g.cand[size_t(cell)] & pair))
                        e.removed.push_back(
                            TRemoval{cellAt(cell), DigitSet(g.cand[size_t(cell)] & pair)});
                if (!e.removed.empty()) out.push_back(e);
            }
        }
}

void hiddenPairs(const TGrid& g, std::vector<TElimination>& out) {
    for (int u = 0; u < 27; ++u)
        for (int d1 = 1; d1 <= 9; ++d1) {
            const int mask = placesMask(g, u, d1);
            if (std::popcount(unsigned(mask)) != 2) continue;
            for (int d2 = d1 + 1; d2 <= 9; ++d2) {
                // Both digits need the very same two cells. Starting d2 after d1 keeps the pair
                // from being reported twice.
                if (placesMask(g, u, d2) != mask) continue;
                const DigitSet keep = DigitSet(bitOf(d1) | bitOf(d2));
                TElimination e;
                e.technique = Technique::hiddenPair;
                e.unit = e.target = unitAt(u);
                e.digits = keep;
                int n = 0;
                for (int k = 0; k < 9; ++k) {
                    if (!(mask & (1 << k))) continue;
                    const int cell = units.cells[u][k];
                    // The mask has exactly two bits set here, so n stays within the two entries of
                    // pair.
                    e.pair[n++] = cellAt(cell);
                    // With the pair 1 and 4 in a cell that admits 1, 4 and 7, keep is 9 and others
                    // is 64: the cell loses the 7.
                    const DigitSet others = DigitSet(g.cand[size_t(cell)] & ~keep);
                    if (others) e.removed.push_back(TRemoval{cellAt(cell), others});
                }
                if (!e.removed.empty()) out.push_back(e);
            }
        }
}

// Every elimination that takes something away, easiest technique first.
std::vector<TElimination> eliminationsOf(const TGrid& g) {
    // The order of these calls matters: findHint takes the first elimination that leads to a
    // single, and falls back on the front of the list.
    std::vector<TElimination> all;
    lockedCandidates(g, true, all);
    lockedCandidates(g, false, all);
    nakedPairs(g, all);
    hiddenPairs(g, all);
    return all;
}

// Only candidates shrink; values stay as they are, so a chain of eliminations never fills a cell.
void apply(TGrid& g, const TElimination& e) {
    for (const TRemoval& r : e.removed)
        g.cand[size_t(r.cell.row * 9 + r.cell.column)] &= DigitSet(~r.digits);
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
    // The clues are solved without the entries: a wrong entry could otherwise leave no solution to
    // compare with. When the clues have exactly one, each entry can be judged against it.
    if (fastsolve::solve(valuesOf(board, true), solution) == fastsolve::Solutions::one) {
        for (int cell = 0; cell < 81; ++cell)
            if (values[size_t(cell)] != 0 && values[size_t(cell)] != solution[size_t(cell)]) {
                hint.outcome = Outcome::wrongEntry;
                hint.cell = cellAt(cell);
                return hint;
            }
    } else if (fastsolve::solve(values) == fastsolve::Solutions::none) {
        return diagnose(grid);
    }
    // The board has a solution from here on, so no step below meets a contradiction.
    hint.outcome = Outcome::step;
    if (findPlacement(grid, hint.placement)) return hint;
    TGrid reduced = grid;
    for (;;) {
        const std::vector<TElimination> all = eliminationsOf(reduced);
        if (all.empty()) break;
        for (const TElimination& e : all) {
            // Each elimination is tried on a fresh copy, so one that leads nowhere leaves no trace
            // in the next attempt or in the hint.
            TGrid tried = reduced;
            apply(tried, e);
            if (findPlacement(tried, hint.placement)) {
                hint.eliminations.push_back(e);
                return hint;
            }
        }
        // No one elimination settles a cell: keep the easiest and look again.
        hint.eliminations.push_back(all.front());
        // Every listed elimination removes at least one candidate and there are at most 81 * 9 =
        // 729, so the loop must end. Those kept stay in the hint in the order applied, even if the
        // final single does not depend on all of them.
        apply(reduced, all.front());
    }
    // Starting over drops the eliminations gathered on the way, so a hint of this outcome carries
    // none.
    hint = THint{};
    hint.outcome = Outcome::beyond;
    return hint;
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
