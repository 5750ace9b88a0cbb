// Writes the shipped puzzles: for each level, exemplo.sud and 1.sud .. N.sud
// under OUTDIR/facil, OUTDIR/medio and OUTDIR/dificil, the same files for the
// same seed on every machine.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "game/fastsolve.h"
#include "game/generator.h"
#include "game/suhint.h"

namespace fs = std::filesystem;
using namespace puzzlegen;

namespace {

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffered text, so a failure at that last write, such as a full disk,
    // still sets the stream's state before it is tested.
    out.close();
    return bool(out);
}

// Numbered puzzles beyond the count are left over from an earlier run.
void removeStale(const fs::path& folder, int count) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        const size_t digits = name.find_first_not_of("0123456789");
        // Passes over names with no leading digit (exemplo.sud), names of digits alone and names
        // with another ending, so "12.sud" is a candidate but "12b.sud" is not. With a count of
        // 10, atoi reads "12.sud" as 12 and the file is removed.
        if (digits == 0 || digits == std::string::npos || name.substr(digits) != ".sud") continue;
        if (std::atoi(name.c_str()) > count) fs::remove(entry.path(), ec);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make_puzzles OUTDIR [COUNT [SEED]]\n");
        return 2;
    }
    const fs::path root = argv[1];
    const int count = argc > 2 ? std::atoi(argv[2]) : 50;
    const uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    // Also catches a COUNT that is no number, since atoi gives 0 for it.
    if (count < 1 || count > 10000) {
        std::fprintf(stderr, "make_puzzles: COUNT must be 1 to 10000\n");
        return 2;
    }
    const auto began = std::chrono::steady_clock::now();
    for (Level level : {Level::easy, Level::medium, Level::hard}) {
        const fs::path folder = root / levelFolder(level);
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) {
            std::fprintf(stderr, "make_puzzles: cannot create %s\n", folder.c_str());
            return 1;
        }
        // Each level starts its own generator from the seed and the level, so its puzzles do not
        // depend on how many draws the level before it used. The product may wrap around, which is
        // well defined for unsigned numbers.
        TRandom random{seed * 0x100000001b3ull + uint64_t(level)};
        std::set<Grid> seen;
        // Starts at 81, the number of cells in a grid, so that the first puzzle's clue count
        // replaces it.
        int fewest = 81, most = 0;
        int hardest[suhint::techniqueCount] = {};
        // Counts from 0 because puzzle 0 becomes exemplo.sud: a COUNT of 50 makes 51 puzzles, and
        // all 51 enter the clue range and the technique tally printed below.
        for (int n = 0; n <= count; ++n) {
            std::optional<Grid> puzzle;
            // Draws again while the grid repeats one already made for this level; the first test
            // also keeps an empty optional from being read. `seen` is new for each level, so
            // repeats are looked for within a level only.
            while (!puzzle || seen.count(*puzzle)) {
                puzzle = makePuzzle(random, level);
                if (!puzzle) {
                    std::fprintf(stderr, "make_puzzles: no %s puzzle found\n", levelFolder(level));
                    return 1;
                }
            }
            seen.insert(*puzzle);
            // Both counters must agree that the solution is unique.
            if (fastsolve::solve(*puzzle) != fastsolve::Solutions::one ||
                countSolutionsChecked(*puzzle, 2) != 1 || gradePuzzle(*puzzle) != level) {
                std::fprintf(stderr, "make_puzzles: puzzle %d of %s failed its check\n", n,
                             levelFolder(level));
                return 1;
            }
            ++hardest[int(suhint::climbLadder(*puzzle).hardest)];
            int clues = 0;
            for (uint8_t v : *puzzle) clues += v != 0;
            fewest = std::min(fewest, clues);
            most = std::max(most, clues);
            const std::string name = n == 0 ? "exemplo.sud" : std::to_string(n) + ".sud";
            if (!writeText(folder / name, puzzleFileText(*puzzle))) {
                std::fprintf(stderr, "make_puzzles: cannot write %s\n", (folder / name).c_str());
                return 1;
            }
        }
        // Runs once the whole level is written, so a run that stops on an error earlier leaves
        // this level's higher-numbered files in place.
        removeStale(folder, count);
        std::printf("%s: %d puzzles and exemplo.sud, %d to %d clues; hardest technique:",
                    levelFolder(level), count, fewest, most);
        // By the technique's place on the ladder (game/suhint.h).
        for (int t = 0; t < suhint::techniqueCount; ++t)
            if (hardest[t]) std::printf(" rung %d x%d", t, hardest[t]);
        std::printf("\n");
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("make_puzzles: done in %.1f s\n", seconds);
    return 0;
}
