// Fresh puzzles of each level played by hints alone, as a player who only
// presses H would: the techniques the hints use, and how long the first press
// of a hint speaks (seconds estimated from syllables at the default speed, as
// the hint pages itself). Prints, per level, the puzzles finished, the uses of
// each technique, and the distribution of first-press seconds.
// Usage: probe_hints [PUZZLES [FIRST_SEED]]
//        probe_hints --board CELLS   (the pages of one board's hint; 81 cells, "." empty)
//        probe_hints --shipped ROOT  (the puzzle files of ROOT/facil, medio, dificil instead)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "game/fastsolve.h"
#include "game/generator.h"
#include "game/sudica.h"
#include "game/suhint.h"
#include "text/cp1252.h"

using namespace puzzlegen;

namespace {

// The order has to follow the technique enumeration, because uses are counted under int(technique)
// and the names are printed with that same index.
const char* const techniqueNames[suhint::techniqueCount] = {
    "hidden single", "naked single",  "pointing",  "claiming",     "naked pair",  "hidden pair",
    "naked triple",  "hidden triple", "X-wing",    "naked quad",   "hidden quad", "XY-wing",
    "XYZ-wing",      "W-wing",        "swordfish", "jellyfish",    "colouring",   "rectangle 1",
    "rectangle 2",   "X-chain",       "XY-chain",  "forcing chain"};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

// The pages of the next hint on one board, as the panel shows them.
int showBoard(const std::string& cells) {
    if (cells.size() != 81) return 2;
    suvars::TBoard board{};
    for (int c = 0; c < 81; ++c) {
        // Anything but 1 to 9 leaves the cell empty, so "0" works as well as ".".
        const int v =
            cells[size_t(c)] >= '1' && cells[size_t(c)] <= '9' ? cells[size_t(c)] - '0' : 0;
        // The text runs row by row, but the board is indexed column first: character 11 is column
        // 2 of row 1 and goes to cell[2][1].
        board.cell[c % 9][c / 9] = uint8_t(v);
        board.clue[c % 9][c / 9] = v != 0;
    }
    const std::vector<sudica::THintPage> pages = sudica::firstPressPages(suhint::findHint(board));
    for (size_t i = 0; i < pages.size(); ++i)
        std::printf("-- page %zu: %.1f s, %d lines\n%s\n", i + 1, pages[i].seconds, pages[i].lines,
                    text::cp1252ToUtf8(pages[i].text).c_str());
    return pages.empty() ? 1 : 0;
}

// The puzzles of a level folder, or none.
std::vector<Grid> shippedPuzzles(const std::string& root, Level level) {
    std::vector<Grid> puzzles;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(root) / levelFolder(level), ec)) {
        if (entry.path().extension() != ".sud") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string digits;
        for (char c; in.get(c);)
            if (c >= '0' && c <= '9') digits += c;
        // Only the digits were kept, so line breaks and other characters between them do not
        // matter; 0 stands for an empty cell. A file with more or fewer than 81 digits is skipped
        // and does not count as played.
        if (digits.size() != 81) continue;
        Grid g{};
        for (size_t i = 0; i < 81; ++i) g[i] = uint8_t(digits[i] - '0');
        puzzles.push_back(g);
    }
    return puzzles;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--board") return showBoard(argv[2]);
    const std::string shipped = argc == 3 && std::string(argv[1]) == "--shipped" ? argv[2] : "";
    // The shipped run generates nothing. Text that is not a number reads as 0 and ends in the exit
    // with 2 below.
    const int count = !shipped.empty() ? 0 : argc > 1 ? std::atoi(argv[1]) : 1000;
    const uint64_t first = shipped.empty() && argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000;
    if (count < 1 && shipped.empty()) return 2;
    int failures = 0;
    for (Level level : {Level::easy, Level::medium, Level::hard}) {
        int finished = 0, wrong = 0, paged = 0, madeOfOneLongBlock = 0;
        long uses[suhint::techniqueCount] = {};
        std::vector<double> firstPress, whole;
        std::string longest;
        double longestSeconds = 0;
        std::vector<Grid> puzzles = shippedPuzzles(shipped, level);
        for (int i = 0; i < count; ++i) {
            // Each puzzle has its own seed, so one can be made again alone: the sixth of a default
            // run has seed 1005, and "probe_hints 1 1005" starts from it. The levels share the
            // same seeds.
            TRandom random{first + uint64_t(i)};
            // An attempt that yields no puzzle is left out of the played count, so it is not a
            // failure.
            if (const auto made = makePuzzle(random, level, playerAttempts))
                puzzles.push_back(*made);
        }
        const int played = int(puzzles.size());
        for (const Grid& grid : puzzles) {
            const std::optional<Grid> puzzle = grid;
            fastsolve::Grid solution{};
            fastsolve::solve(*puzzle, solution);
            suvars::TBoard board{};
            for (int c = 0; c < 81; ++c) {
                board.cell[c % 9][c / 9] = (*puzzle)[size_t(c)];
                board.clue[c % 9][c / 9] = (*puzzle)[size_t(c)] != 0;
            }
            // Each step fills one cell and asks again, until the board is full. Any outcome other
            // than full or step leaves the puzzle unfinished, which shows as played minus
            // finished.
            for (;;) {
                const suhint::THint hint = suhint::findHint(board);
                if (hint.outcome == suhint::Outcome::full) {
                    ++finished;
                    break;
                }
                if (hint.outcome != suhint::Outcome::step) break;
                for (const suhint::TElimination& e : hint.eliminations) {
                    ++uses[int(e.technique)];
                    // An elimination is wrong when it strikes out the digit the solution has in
                    // that cell.
                    for (const suhint::TRemoval& r : e.removed)
                        if (suvars::hasDigit(r.digits,
                                             solution[size_t(r.cell.row * 9 + r.cell.column)]))
                            ++wrong;
                }
                // Counted on top of the eliminations, so one hint can add several uses.
                ++uses[int(hint.placement.technique)];
                const suhint::TCell at = hint.placement.cell;
                if (solution[size_t(at.row * 9 + at.column)] != hint.placement.digit) ++wrong;
                const std::vector<sudica::THintPage> pages = sudica::firstPressPages(hint);
                double total = 0;
                for (const sudica::THintPage& p : pages) total += p.seconds;
                // Relies on a step hint having at least one page.
                firstPress.push_back(pages.front().seconds);
                if (pages.front().seconds > longestSeconds) {
                    longestSeconds = pages.front().seconds;
                    longest = pages.front().text;
                }
                whole.push_back(total);
                paged += pages.size() > 1;
                madeOfOneLongBlock += pages.front().seconds > 15.0;
                // A wrong digit is entered too, so one mistake can cause more. Eliminations are
                // not written to the board, so a later hint may need, and count, the same one
                // again.
                board.cell[at.column][at.row] = uint8_t(hint.placement.digit);
            }
        }
        const size_t hints = firstPress.size();
        // Exactly 15 seconds counts as within, matching the strict comparison for the long first
        // pages, so the two counts add up to all hints.
        const long within = long(std::count_if(firstPress.begin(), firstPress.end(),
                                               [](double s) { return s <= 15.0; }));
        std::printf("%s: %d of %d puzzles finished by hints, %zu hints, %d wrong\n",
                    levelFolder(level), finished, played, hints, wrong);
        std::printf("  uses:");
        for (int t = 0; t < suhint::techniqueCount; ++t)
            if (uses[t]) std::printf(" %s %ld;", techniqueNames[t], uses[t]);
        std::printf(
            "\n  first press: median %.1f s, p99 %.1f s, longest %.1f s; %.2f %% within "
            "15 s; %d paged, %d first pages over 15 s\n",
            percentile(firstPress, 0.5), percentile(firstPress, 0.99), percentile(firstPress, 1.0),
            100.0 * double(within) / double(hints), paged, madeOfOneLongBlock);
        std::printf("  whole hint, all pages: p99 %.1f s, longest %.1f s\n",
                    percentile(whole, 0.99), percentile(whole, 1.0));
        std::printf("  longest first press (%.1f s):\n%s\n", longestSeconds,
                    text::cp1252ToUtf8(longest).c_str());
        // Unfinished puzzles and wrong deductions decide the exit status; long pages are only
        // reported. With 1000 played, 998 finished and 1 wrong, a level adds 3.
        failures += played - finished + wrong;
    }
    return failures == 0 ? 0 : 1;
}
