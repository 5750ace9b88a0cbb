// The notes file beside the work file: whatever the bytes, a text that is
// accepted marks only empty cells with digits 1-9 and makes only filled cells
// clues, and what is written from it reads back the same; a refused one leaves
// the marks as they were.
#include <cstdint>
#include <string>

#include "game/suarq.h"
#include "game/sunotes.h"
#include "tests/fuzz/fuzz_support.h"

static const fuzzing::Requires kinds{"first form", "second form"};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string cells =
        "003020600900305001001806400008102900700000008006708200002609500800203009005010300";
    suvars::TBoard board;
    if (suarq::parseBoardText(cells, board) != suarq::FileStatus::ok) __builtin_trap();
    const std::string bytes(fuzzing::asText(data, size));

    sunotes::TCompanion read;
    read.notes.marks[0][0] = 0x3;  // stays when the text is refused
    const sunotes::TCompanion before = read;
    if (!sunotes::parseNotesText(bytes, board, read)) {
        if (!(read == before)) __builtin_trap();
        return 0;
    }
    suvars::TBoard kept = board;
    for (int c = 0; c < 9; ++c)
        for (int r = 0; r < 9; ++r) {
            if (read.notes.marks[c][r] & ~suvars::allDigits) __builtin_trap();
            if (read.notes.marks[c][r] != 0 && board.cell[c][r] != 0) __builtin_trap();
            if (read.cluesKept) {
                if (read.clue[c][r] && board.cell[c][r] == 0) __builtin_trap();
                kept.clue[c][r] = read.clue[c][r];
            }
        }
    if (read.play.seconds < 0) __builtin_trap();
    fuzzing::reached(read.cluesKept ? "second form" : "first form");
    // Written again, always in the second form, it reads back the same.
    sunotes::TCompanion again;
    const std::string written = sunotes::formatNotes(read.notes, kept, read.play);
    if (!sunotes::parseNotesText(written, board, again)) __builtin_trap();
    if (!(again.notes == read.notes) || !(again.play == read.play) || !again.cluesKept)
        __builtin_trap();
    for (int c = 0; c < 9; ++c)
        for (int r = 0; r < 9; ++r)
            if (again.clue[c][r] != (kept.clue[c][r] && board.cell[c][r] != 0)) __builtin_trap();
    return 0;
}
