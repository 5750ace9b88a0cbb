// The notes file beside the work file: whatever the bytes, a text that is
// accepted marks only empty cells with digits 1-9 and makes only filled cells
// clues, and what is written from it reads back the same; a refused one leaves
// the marks as they were. The same bytes, left pending by a save, are put in
// place by the recovery only when accepted (or a removal record of the board).
#include <cstdint>
#include <filesystem>
#include <string>

#include "game/suarq.h"
#include "game/sunotes.h"
#include "tests/fuzz/fuzz_support.h"

static const fuzzing::Requires kinds{"first form", "second form", "pending save finished",
                                     "pending removal finished"};

namespace {

// The bytes as the notes a save left pending beside a work file of this
// board: the start's recovery puts them in place only when they are whole
// notes of the board, and leaves no pending file either way.
void recoverPending(const std::string& bytes, const suvars::TBoard& board, bool accepted) {
    static const std::string work = fuzzing::scratchFolder() + "/quadrim.tmp";
    static const std::string companion = sunotes::companionName(work);
    const std::string pending = companion + ".~novo";
    const std::string old = sunotes::formatNotes({}, board, {'F', 1});
    fuzzing::writeFile(work, suarq::formatBoard(board));
    fuzzing::writeFile(companion, old);
    fuzzing::writeFile(pending, bytes);
    sunotes::finishPendingSave(work);
    if (std::filesystem::exists(pending)) __builtin_trap();
    const std::string now =
        std::filesystem::exists(companion) ? fuzzing::readFile(companion) : std::string();
    if (accepted) {
        if (now != bytes) __builtin_trap();
        fuzzing::reached("pending save finished");
    } else if (bytes == "NOTAS -\r\n" + suarq::formatBoard(board) + "FIM\r\n") {
        // A removal record of this board: the save it ends kept no notes.
        if (!now.empty()) __builtin_trap();
        fuzzing::reached("pending removal finished");
    } else if (now != old) {
        __builtin_trap();
    }
}

}  // namespace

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
        recoverPending(bytes, board, false);
        return 0;
    }
    recoverPending(bytes, board, true);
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
