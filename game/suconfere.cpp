/*
 * Counts the player's wrong entries by solving the clues alone and comparing each entry with that
 * solution. If the clues allow several solutions, a second solve with the entries included decides
 * the verdict. The board is only read.
 */
#include "game/suconfere.h"

#include "game/fastsolve.h"

namespace suconfere {

namespace {

fastsolve::Grid gridOf(const suvars::TBoard& board, bool cluesOnly) {
    // The board is indexed column first, the grid row by row: column 2, row 1 lands at index 11.
    // Cells left out stay 0, as empty ones do.
    fastsolve::Grid grid{};
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (!cluesOnly || board.clue[c][r]) grid[size_t(r * 9 + c)] = board.cell[c][r];
    return grid;
}

}  // namespace

TCheck checkEntries(const suvars::TBoard& board) {
    TCheck check;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (board.cell[c][r] != 0 && !board.clue[c][r]) ++check.entries;
    fastsolve::Grid solution{};
    switch (fastsolve::solve(gridOf(board, true), solution)) {
        case fastsolve::Solutions::one:
            for (int r = 0; r < 9; ++r)
                for (int c = 0; c < 9; ++c)
                    if (board.cell[c][r] != 0 && !board.clue[c][r] &&
                        board.cell[c][r] != solution[size_t(r * 9 + c)])
                        ++check.wrong;
            return check;
        case fastsolve::Solutions::none:
            // `wrong` stays 0 here, though `entries` is already counted.
            check.verdict = Verdict::noSolution;
            return check;
        case fastsolve::Solutions::several:
            // Entries that no solution of the clues holds are wrong all the
            // same, but how many cannot be told without the one solution.
            check.verdict = fastsolve::solve(gridOf(board, false)) == fastsolve::Solutions::none
                                ? Verdict::noSolution
                                : Verdict::notUnique;
            return check;
    }
    return check;
}

}  // namespace suconfere
