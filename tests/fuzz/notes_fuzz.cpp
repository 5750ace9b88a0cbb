// The notes file beside the work file: whatever the bytes, a text that is
// accepted marks only empty cells with digits 1-9 and is written back to the
// very same text; a refused one leaves the marks as they were.
#include <cstdint>
#include <string>

#include "game/suarq.h"
#include "game/sunotes.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string cells =
        "003020600900305001001806400008102900700000008006708200002609500800203009005010300";
    suvars::TBoard board;
    if (suarq::parseBoardText(cells, board) != suarq::FileStatus::ok) __builtin_trap();
    const std::string bytes(fuzzing::asText(data, size));

    sunotes::TNotes notes;
    notes.marks[0][0] = 0x3;  // stays when the text is refused
    const sunotes::TNotes before = notes;
    if (!sunotes::parseNotesText(bytes, board, notes)) {
        if (!(notes == before)) __builtin_trap();
        return 0;
    }
    for (int c = 0; c < 9; ++c)
        for (int r = 0; r < 9; ++r) {
            if (notes.marks[c][r] & ~suvars::allDigits) __builtin_trap();
            if (notes.marks[c][r] != 0 && board.cell[c][r] != 0) __builtin_trap();
        }
    sunotes::TNotes again;
    const std::string written = sunotes::formatNotes(notes, board);
    if (!sunotes::parseNotesText(written, board, again) || !(again == notes)) __builtin_trap();
    return 0;
}
