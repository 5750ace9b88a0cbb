// Pencil marks ("notas"): for every cell the digits the player has noted as
// still possible there, and the note mode in which a digit key toggles a mark
// instead of filling the cell. A filled cell keeps no marks: entering a digit
// takes the cell's own marks and that digit from the marks of its row, column
// and box.
//
// The marks are saved beside the work file, in a companion file (the work
// file's name + ".notas"), so the work file keeps its format for every other
// reader. The companion file also keeps what the work file cannot: which
// filled cells were clues of the puzzle (the work file holds every digit the
// same way), the game's level and the seconds played. cp1252 text, CR LF (LF
// alone is read too):
//
//   NOTAS 2
//   <the board the marks belong to: 81 digits "0"-"9", row by row>
//   <the puzzle's clues: 81 characters, "1" for a clue, "0" for any other
//    cell, row by row; only a filled cell can be a clue>
//   <nine lines, top row first: nine fields separated by one blank, each
//    "-" for no mark or the marked digits in ascending order, e.g. "158">
//   NIVEL <F, M or D; "-" when the level is not known>
//   TEMPO <whole seconds played, 0-999999999>
//   FIM
//
// The first form, "NOTAS 1", lacks the clue, NIVEL and TEMPO lines; it is
// still read, and then every filled cell stays a clue, as the work file says.
// A file that breaks any of this (a cut file lacks its FIM line), whose board
// is not the loaded one, or that marks a filled cell is refused as a whole:
// the game goes on with no marks, never with part of them.
// Nothing here speaks; file names are cp1252 as everywhere in the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/suarq.h"
#include "game/suvars.h"

namespace sunotes {

struct TNotes {
    suvars::DigitSet marks[9][9] = {};  // [column][row], bits as suvars::DigitSet
    bool operator==(const TNotes&) const = default;
};

// ---- Marks on a value (pure) ----

// Flips digit 1-9 in the cell's marks; true when the mark is now set. Off the
// board or a digit outside 1-9 changes nothing and answers false.
bool toggle(TNotes& notes, int column, int row, int digit);
// Takes digit 1-9 from the marks of every cell of the row, column and box of
// (column, row).
void clearFromPeers(TNotes& notes, int column, int row, int digit);
// The marks of a cell; 0 off the board.
suvars::DigitSet marksOf(const TNotes& notes, int column, int row);
bool isEmpty(const TNotes& notes);

// ---- The companion file ----

// What the companion file keeps besides the marks.
struct TPlay {
    char level = 0;       // 'F', 'M' or 'D'; 0 when not known
    int32_t seconds = 0;  // played when it was saved
    bool operator==(const TPlay&) const = default;
};

// A companion file as read.
struct TCompanion {
    TNotes notes;
    bool cluesKept = false;  // the second form: `clue` says which cells were clues
    bool clue[9][9] = {};    // [column][row]
    TPlay play;
    bool operator==(const TCompanion&) const = default;
};

enum class LoadStatus : uint8_t {
    loaded,   // the marks were read
    none,     // there is no companion file: a game without marks
    refused,  // the file is there but malformed, cut, or of another board
};

// The written form (the second) of the marks of a board, its clue flags and the play.
std::string formatNotes(const TNotes& notes, const suvars::TBoard& board, const TPlay& play = {});
// Reads either written form; out is left untouched unless the text is well
// formed, names exactly this board's values, marks only its empty cells and
// makes only filled cells clues.
bool parseNotesText(std::string_view bytes, const suvars::TBoard& board, TCompanion& out);

// "<work file>.notas".
std::string companionName(const std::string& workFileName);
// Writes the companion beside the work file (atomically: the old file or the
// new one, never a cut one). With nothing to keep (no mark, no entry among the
// filled cells, no level and no time) the companion file is removed instead.
// False when it could not be written or removed.
bool writeCompanion(const std::string& workFileName, const TNotes& notes,
                    const suvars::TBoard& board, const TPlay& play = {});
LoadStatus readCompanion(const std::string& workFileName, const suvars::TBoard& board,
                         TCompanion& out);
// Removes a companion file left by an earlier game, when a new puzzle is
// copied into the work file.
void forgetCompanion(const std::string& workFileName);

// ---- The work file and its companion as one pair ----
//
// The new companion is first written complete beside its place, as a pending
// file (the companion's name + ".~novo"), which names the board it belongs to;
// with nothing to keep it is a removal record, "NOTAS -", the board line and
// FIM. Then the board replaces the work file: that rename decides which pair
// the disk holds. Then the pending file takes the companion's place (or the
// companion is removed). A save cut anywhere leaves the old pair, or the new
// board with its pending companion, which finishPendingSave puts in place.

// Saves the board into the work file and the companion beside it. False only
// when nothing changed on disk (the old pair is whole): a work file or a
// companion that may not be replaced, or any failure before the work file was.
bool savePair(const std::string& workFileName, const TNotes& notes, const suvars::TBoard& board,
              const TPlay& play = {});
// A new puzzle (its name on disk) into the work file, with no companion.
suarq::TFileResult copyPuzzleAlone(const std::string& puzzleDiskPath,
                                   const std::string& workFileName);
// A board into the work file, with no companion ("SUSALVO" or "SUERRGRV").
suarq::TFileResult writeBoardAlone(const std::string& workFileName, const suvars::TBoard& board);
// Finishes or rolls back a save that was cut short: a pending companion of
// the board in the work file is put in place, any other is removed, and so is
// a work file's temporary file.
void finishPendingSave(const std::string& workFileName);

// ---- The marks of this run's game (module state) ----

void reset();  // no marks, note mode off
const TNotes& notes();
void setNotes(const TNotes& notes);
// The marks of one cell of the game, for announcing and drawing it.
suvars::DigitSet notesOf(int column, int row);
bool toggleNote(int column, int row, int digit);
// Clears every mark of one cell; false when it had none.
bool clearCell(int column, int row);
// After digit 1-9 was entered at (column, row): the cell's own marks and the
// digit in its row, column and box go.
void digitEntered(int column, int row, int digit);
// Every empty cell of the game's board marked with exactly the digits it
// admits (suvars::allowedDigits); true when a mark changed.
bool fillCandidates();
// Every mark of the game cleared; false when there was none.
bool clearAll();

bool noteMode();
void setNoteMode(bool on);

// The game's marks, clue flags and play to and from the companion file of the
// work file, against the game's board. Loading replaces the marks, with none
// when the file is missing or refused; a file of the second form also gives
// the board back its clue flags, so the player's entries stay entries, and
// the game its level.
bool saveNotes(const std::string& workFileName, const TPlay& play = {});
// The game's board, marks, clue flags and play as one pair (savePair).
bool saveGameAndNotes(const std::string& workFileName, const TPlay& play = {});
LoadStatus loadNotes(const std::string& workFileName);
// The play of the companion file last loaded; nothing when it had none.
TPlay loadedPlay();

}  // namespace sunotes
