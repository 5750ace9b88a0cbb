#include "game/susolve.h"

#include "game/fastsolve.h"

namespace susolve {

namespace {

// Candidate rows 1-729: row (r, c, d) is (r-1)*81 + (c-1)*9 + d.
// Constraint columns 1-324: cell, box and digit, row and digit, column and digit.
constexpr int rowCount = 729;
constexpr int columnCount = 324;
constexpr int columnLength = 9;
// Every level but the topmost holds one placed row: levels 1 to 82, with a spare.
constexpr int levelCount = 84;

struct TTables {
    int rowColumns[rowCount + 1][4];
    int columnRows[columnCount + 1][columnLength];
    int columnSize[columnCount + 1];
};

TTables buildTables() {
    TTables t{};
    for (int r = 1; r <= 9; ++r)
        for (int c = 1; c <= 9; ++c)
            for (int d = 1; d <= 9; ++d) {
                const int i = (r - 1) * 81 + (c - 1) * 9 + d;
                const int b = 3 * ((r - 1) / 3) + (c - 1) / 3;
                t.rowColumns[i][0] = (r - 1) * 9 + c;
                t.rowColumns[i][1] = 81 + 9 * b + d;
                t.rowColumns[i][2] = 162 + 9 * (r - 1) + d;
                t.rowColumns[i][3] = 243 + 9 * (c - 1) + d;
            }
    // Rows go into their columns' lists in increasing number.
    for (int i = 1; i <= rowCount; ++i)
        for (int k : t.rowColumns[i]) t.columnRows[k][t.columnSize[k]++] = i;
    return t;
}

const TTables tables = buildTables();

// Search state, cleared for every solve.
int covered[columnCount + 1];    // placed rows covering the column; open when 0
int blocked[rowCount + 1];       // placed rows sharing a column with the row; free when 0
int freeCount[columnCount + 1];  // rows of the column that are free, kept as rows block
int chosenColumn[levelCount + 1];
int chosenIndex[levelCount + 1];  // 1-based position in the chosen column's list
uint8_t grid[81];
int givens = 0;
long placements = 0;

int cellOfRow(int i) {
    return (i - 1) / 9;
}  // (r-1)*9 + (c-1)
uint8_t digitOfRow(int i) {
    return uint8_t((i - 1) % 9 + 1);
}
int rowOf(int cell, int digit) {
    return cell * 9 + digit;
}

void placeRow(int row) {
    for (int k : tables.rowColumns[row]) {
        ++covered[k];
        for (int other : tables.columnRows[k])
            if (blocked[other]++ == 0)
                for (int k2 : tables.rowColumns[other]) --freeCount[k2];
    }
}

void removeRow(int row) {
    for (int n = 3; n >= 0; --n) {
        const int k = tables.rowColumns[row][n];
        --covered[k];
        for (int other : tables.columnRows[k])
            if (--blocked[other] == 0)
                for (int k2 : tables.rowColumns[other]) ++freeCount[k2];
    }
}

// Clears the counters and places the givens. False when a given repeats a
// digit already placed in its row, column or box.
bool startSearch(const Grid& in) {
    for (int k = 1; k <= columnCount; ++k) {
        covered[k] = 0;
        freeCount[k] = tables.columnSize[k];
    }
    for (int i = 1; i <= rowCount; ++i) blocked[i] = 0;
    givens = 0;
    placements = 0;
    for (int cell = 0; cell < 81; ++cell) {
        grid[cell] = in[cell];
        if (in[cell] == 0) continue;
        const int row = rowOf(cell, in[cell]);
        for (int k : tables.rowColumns[row])
            if (covered[k] != 0) return false;
        ++givens;
        placeRow(row);
    }
    return true;
}

bool valuesInRange(const Grid& in) {
    for (uint8_t v : in)
        if (v > 9) return false;
    return true;
}

// Forced placements from the current state, on the levels above `level`.
// 1 = decided (a contradiction, or everything covered), 0 = undecided.
int propagate(int level) {
    const int start = level;
    int result = 0;
    for (;;) {
        ++level;
        int best = 0, bestCount = columnLength + 1, bestPosition = 0;
        bool contradiction = false;
        for (int k = 1; k <= columnCount && !contradiction; ++k) {
            if (covered[k] != 0) continue;
            const int n = freeCount[k];
            if (n == 0) {
                contradiction = true;
            } else if (n < bestCount) {
                bestCount = n;
                best = k;
                // An empty column further on stays empty after this forced row
                // and ends the next round instead: the result is the same.
                if (n == 1) break;
            }
        }
        if (contradiction || best == 0) {
            result = 1;
            break;
        }
        if (bestCount > 1) {
            result = 0;
            break;
        }
        // Forced: the one free row of the column (the last free one seen).
        for (int p = 0; p < tables.columnSize[best]; ++p)
            if (blocked[tables.columnRows[best][p]] == 0) bestPosition = p + 1;
        chosenColumn[level] = best;
        chosenIndex[level] = bestPosition;
        placeRow(tables.columnRows[best][bestPosition - 1]);
    }
    // Give the levels back, removing the forced row of each.
    for (--level; level > start; --level)
        removeRow(tables.columnRows[chosenColumn[level]][chosenIndex[level] - 1]);
    return result;
}

// Whether at most one free row of the column is left undecided by propagation.
bool nearlyForced(int column, int level) {
    const int n = freeCount[column];
    int undecided = 0;
    for (int p = 0; p < tables.columnSize[column] && undecided < 2; ++p) {
        const int row = tables.columnRows[column][p];
        if (blocked[row] != 0) continue;
        placeRow(row);
        undecided += 1 - propagate(level);
        removeRow(row);
    }
    // probe count p = n - undecided; the column qualifies when p + 1 >= n.
    return n > 0 && undecided <= 1;
}

enum class Step { next, tryRow, back, output, exhausted };

SolveStatus runSearch(Grid& out) {
    const int target = 81 - givens;
    if (target == 0) {
        for (int cell = 0; cell < 81; ++cell) out[cell] = grid[cell];
        return SolveStatus::solved;
    }
    int level = 0;
    Step step = Step::next;
    for (;;) {
        switch (step) {
            case Step::next: {
                ++level;
                chosenIndex[level] = 0;
                int best = 0, bestCount = columnLength + 1;
                bool dead = false;
                for (int k = 1; k <= columnCount; ++k) {
                    if (covered[k] != 0) continue;
                    const int n = freeCount[k];
                    if (n == 0) {
                        dead = true;
                        break;
                    }
                    if (n < bestCount) {
                        bestCount = n;
                        best = k;
                    }
                }
                if (dead || best == 0) {
                    step = Step::back;
                    break;
                }
                chosenColumn[level] = best;
                if (bestCount > 1) {
                    // The last nearly forced column in increasing order is the first
                    // one met going down. With none, branch on the smallest column.
                    for (int k = columnCount; k >= 1; --k) {
                        if (covered[k] != 0) continue;
                        if (nearlyForced(k, level)) {
                            chosenColumn[level] = k;
                            break;
                        }
                    }
                }
                step = Step::tryRow;
                break;
            }
            case Step::tryRow: {
                const int column = chosenColumn[level];
                if (++chosenIndex[level] > tables.columnSize[column]) {
                    step = Step::back;
                    break;
                }
                const int row = tables.columnRows[column][chosenIndex[level] - 1];
                if (blocked[row] != 0) break;  // try the next position
                placeRow(row);
                ++placements;
                grid[cellOfRow(row)] = digitOfRow(row);
                step = level == target ? Step::output : Step::next;
                break;
            }
            case Step::back: {
                if (--level == 0) {
                    step = Step::exhausted;
                    break;
                }
                const int row = tables.columnRows[chosenColumn[level]][chosenIndex[level] - 1];
                removeRow(row);
                grid[cellOfRow(row)] = 0;
                step = Step::tryRow;
                break;
            }
            case Step::output:
                for (int cell = 0; cell < 81; ++cell) out[cell] = grid[cell];
                return SolveStatus::solved;
            case Step::exhausted:
                return SolveStatus::noSolution;
        }
    }
}

}  // namespace

bool parsePuzzleText(std::string_view text, Grid& out) {
    Grid g{};
    int cell = 0;
    for (char ch : text) {
        if (cell == 81) break;
        if (ch == '-' || ch == '.' || ch == '0' || ch == '*')
            g[cell++] = 0;
        else if (ch >= '1' && ch <= '9')
            g[cell++] = uint8_t(ch - '0');
        // anything else is skipped and the next character fills the same cell
    }
    if (cell < 81) return false;
    out = g;
    return true;
}

SolveStatus solveGrid(const Grid& in, Grid& out) {
    placements = 0;
    if (!valuesInRange(in)) return SolveStatus::badInput;
    if (!startSearch(in)) return SolveStatus::brokenGivens;
    return runSearch(out);
}

SolveStatus solveKeepingFirstFound(const Grid& in, Grid& out) {
    if (!valuesInRange(in)) return SolveStatus::badInput;
    if (!fastsolve::givensAgree(in)) return SolveStatus::brokenGivens;
    Grid unique{};
    switch (fastsolve::solve(in, unique)) {
        case fastsolve::Solutions::none:
            return SolveStatus::noSolution;
        case fastsolve::Solutions::one:
            // The search above is complete, so it would reach this grid too.
            out = unique;
            return SolveStatus::solved;
        case fastsolve::Solutions::several:
            break;
    }
    return solveGrid(in, out);
}

std::string solvePuzzle(std::string_view text) {
    Grid in{}, out{};
    if (!parsePuzzleText(text, in) || solveKeepingFirstFound(in, out) != SolveStatus::solved)
        return {};
    std::string answer(81, '-');
    for (int cell = 0; cell < 81; ++cell)
        if (out[cell] != 0) answer[cell] = char('0' + out[cell]);
    return answer;
}

int countSolutions(const Grid& in, int limit) {
    return fastsolve::countSolutions(in, limit);
}

long lastPlacementCount() {
    return placements;
}

Grid gridFromBoard(const suvars::TBoard& board) {
    Grid g{};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) g[r * 9 + c] = board.cell[c][r];
    return g;
}

void copyGridToBoard(const Grid& source, suvars::TBoard& board) {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            board.cell[c][r] = source[r * 9 + c] <= 9 ? source[r * 9 + c] : 0;
}

bool solveGameBoard() {
    Grid out{};
    if (solveKeepingFirstFound(gridFromBoard(suvars::board()), out) != SolveStatus::solved)
        return false;
    suvars::TBoard board = suvars::board();
    copyGridToBoard(out, board);
    suvars::setBoard(board);
    return true;
}

}  // namespace susolve
