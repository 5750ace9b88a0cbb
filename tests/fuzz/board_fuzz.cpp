// Puzzle and work files: the bytes are parsed, read from disk as a puzzle, copied
// into a work file and loaded as the game. What is accepted holds only 0-9 and
// reads back the same after a save; what is refused leaves the work file as it was.
#include <cstdint>
#include <string>

#include "game/suarq.h"
#include "game/suvars.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool sameBoard(const suvars::TBoard& a, const suvars::TBoard& b) {
    for (int c = 0; c < 9; ++c)
        for (int r = 0; r < 9; ++r)
            if (a.cell[c][r] != b.cell[c][r] || a.clue[c][r] != b.clue[c][r]) return false;
    return true;
}

}  // namespace

static const fuzzing::Requires kinds{"puzzle parsed", "copied into the work file",
                                     "loaded and saved"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = fuzzing::scratchFolder();
    const std::string puzzle = dir + "/puzzle.sud", work = dir + "/quadrim.tmp";
    const std::string bytes(fuzzing::asText(data, size));
    fuzzing::writeFile(puzzle, bytes);
    const std::string oldWork = "1" + std::string(80, '0') + "\r\n";
    fuzzing::writeFile(work, oldWork);

    suvars::reset();
    suvars::TBoard parsed;
    const bool parses = suarq::parseBoardText(bytes, parsed) == suarq::FileStatus::ok;
    if (parses)
        for (const auto& column : parsed.cell)
            for (uint8_t v : column)
                if (v > 9) __builtin_trap();

    suvars::TBoard read;
    const bool readOk = suarq::readBoardFile(puzzle, read).ok();
    if (readOk != parses) __builtin_trap();  // inputs stay far below the size limit
    if (parses) fuzzing::reached("puzzle parsed");

    if (suarq::copyPuzzleFile(puzzle, work).ok()) {
        suvars::TBoard copied;
        if (!suarq::readBoardFile(work, copied).ok() || !sameBoard(copied, parsed))
            __builtin_trap();
        fuzzing::reached("copied into the work file");
    } else if (fuzzing::readFile(work) != oldWork) {
        __builtin_trap();
    }

    if (suarq::loadGame(puzzle).ok()) {
        if (!suarq::saveGame(work).ok()) __builtin_trap();
        suvars::TBoard saved;
        if (!suarq::readBoardFile(work, saved).ok() ||
            suarq::formatBoard(saved) != suarq::formatBoard(suvars::board()))
            __builtin_trap();
        fuzzing::reached("loaded and saved");
    }
    return 0;
}
