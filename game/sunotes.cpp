/*
 * Keeps a bit set of marked digits for each Sudoku cell and turns the marks into a twelve-line
 * text and back. Functions that take a TNotes work on the value passed in; the others act on the
 * one module state and mostly hand it to the former. Saving runs from saveNotes through
 * writeCompanion to formatNotes, loading from loadNotes through readCompanion to parseNotesText.
 * The text carries its board as the second line, which ties the marks to one position of the game.
 */
#include "game/sunotes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "game/suarq.h"

namespace sunotes {

namespace {

// Twelve short lines; anything far bigger is not a companion file.
constexpr size_t maxNotesBytes = 4096;
constexpr std::string_view firstLine = "NOTAS 1";
constexpr std::string_view lastLine = "FIM";

bool onBoard(int column, int row) {
    return column >= 0 && column < 9 && row >= 0 && row < 9;
}

// Digit 1 is bit 0 and digit 9 is bit 8, so 5 gives 1 << 4 = 16. The digit must be 1-9, since 0
// would shift by a negative count; callers check this first.
suvars::DigitSet bitOf(int digit) {
    return suvars::DigitSet(1u << (digit - 1));
}

// The text's lines, each without its CR LF or LF; false when the last line
// has no line end (a file cut in the middle of a line).
bool splitLines(std::string_view bytes, std::string_view (&lines)[12]) {
    size_t count = 0;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        // A thirteenth line is refused here, before it could be stored past the array; too few
        // lines fail at the final count.
        if (end == std::string_view::npos || count == std::size(lines)) return false;
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines[count++] = line;
        bytes.remove_prefix(end + 1);
    }
    return count == std::size(lines);
}

// "-" or the digits in ascending order, each once.
bool parseField(std::string_view field, suvars::DigitSet& marks) {
    marks = 0;
    if (field == "-") return true;
    if (field.empty()) return false;
    // Starting at 0 and asking for a strictly larger digit each time rejects repeats and disorder
    // at once: "158" gives 1 + 16 + 128 = 145, while "155" and "51" fail.
    int last = 0;
    for (char ch : field) {
        if (ch < '1' || ch > '9' || ch - '0' <= last) return false;
        last = ch - '0';
        marks |= bitOf(last);
    }
    return true;
}

struct TState {
    TNotes notes;
    bool noteMode = false;
};

TState state;

}  // namespace

bool toggle(TNotes& notes, int column, int row, int digit) {
    if (!onBoard(column, row) || digit < 1 || digit > 9) return false;
    notes.marks[column][row] ^= bitOf(digit);
    return suvars::hasDigit(notes.marks[column][row], digit);
}

void clearFromPeers(TNotes& notes, int column, int row, int digit) {
    if (!onBoard(column, row) || digit < 1 || digit > 9) return;
    // Every bit but the digit's stays set, so applying it twice does no harm where the box
    // overlaps the row and the column.
    const suvars::DigitSet keep = suvars::DigitSet(~bitOf(digit));
    for (int i = 0; i < 9; ++i) {
        notes.marks[i][row] &= keep;
        notes.marks[column][i] &= keep;
    }
    // Rounds down to the box's first cell: column 7 gives 7 - 1 = 6 and row 5 gives 5 - 2 = 3, so
    // the box spans columns 6-8 and rows 3-5.
    const int left = column - column % 3, top = row - row % 3;
    for (int r = top; r < top + 3; ++r)
        for (int c = left; c < left + 3; ++c) notes.marks[c][r] &= keep;
}

suvars::DigitSet marksOf(const TNotes& notes, int column, int row) {
    return onBoard(column, row) ? suvars::DigitSet(notes.marks[column][row] & suvars::allDigits)
                                : 0;
}

bool isEmpty(const TNotes& notes) {
    return notes == TNotes{};
}

std::string formatNotes(const TNotes& notes, const suvars::TBoard& board) {
    std::string text(firstLine);
    text += "\r\n";
    text += suarq::formatBoard(board);  // ends with its own CR LF
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            if (c > 0) text += ' ';
            // A filled cell has no marks to keep, whatever was left on it.
            const suvars::DigitSet marks = board.cell[c][r] == 0 ? marksOf(notes, c, r) : 0;
            if (marks == 0) text += '-';
            // Counting upwards gives the ascending order that parseField insists on.
            for (int d = 1; d <= 9; ++d)
                if (suvars::hasDigit(marks, d)) text += char('0' + d);
        }
        text += "\r\n";
    }
    text += lastLine;
    text += "\r\n";
    return text;
}

bool parseNotesText(std::string_view bytes, const suvars::TBoard& board, TNotes& out) {
    std::string_view lines[12];
    if (!splitLines(bytes, lines)) return false;
    if (lines[0] != firstLine || lines[11] != lastLine) return false;
    // The board line must be the loaded board's: marks of another game are not ours.
    std::string boardLine = suarq::formatBoard(board);
    // Drops the line end, which splitLines has already taken off the line compared with it.
    boardLine.resize(81);
    if (lines[1] != boardLine) return false;
    TNotes notes;
    for (int r = 0; r < 9; ++r) {
        std::string_view line = lines[2 + r];
        for (int c = 0; c < 9; ++c) {
            const size_t blank = line.find(' ');
            const bool lastField = c == 8;
            // The first eight fields must be followed by a blank and the ninth must not, so a line
            // with eight or ten fields, or with a trailing blank, is refused.
            if (lastField != (blank == std::string_view::npos)) return false;
            if (!parseField(line.substr(0, blank), notes.marks[c][r])) return false;
            if (notes.marks[c][r] != 0 && board.cell[c][r] != 0) return false;
            line.remove_prefix(lastField ? line.size() : blank + 1);
        }
    }
    out = notes;
    return true;
}

std::string companionName(const std::string& workFileName) {
    return workFileName + ".notas";
}

bool writeCompanion(const std::string& workFileName, const TNotes& notes,
                    const suvars::TBoard& board) {
    if (workFileName.empty()) return false;
    const std::string name = companionName(workFileName);
    // A file that is already absent counts as success. Without the removal, marks since cleared
    // could return at the next load.
    if (isEmpty(notes)) return ::unlink(suarq::diskName(name).c_str()) == 0 || errno == ENOENT;
    return suarq::writeFileSafely(name, formatNotes(notes, board));
}

LoadStatus readCompanion(const std::string& workFileName, const suvars::TBoard& board,
                         TNotes& out) {
    if (workFileName.empty()) return LoadStatus::none;
    const std::string name = companionName(workFileName);
    struct stat st {};
    // Only a missing file means no marks; a stat that fails for another reason goes on to the
    // read.
    if (::stat(suarq::diskName(name).c_str(), &st) != 0 && errno == ENOENT) return LoadStatus::none;
    std::string bytes;
    if (!suarq::readSmallFile(name, maxNotesBytes, bytes)) return LoadStatus::refused;
    return parseNotesText(bytes, board, out) ? LoadStatus::loaded : LoadStatus::refused;
}

void forgetCompanion(const std::string& workFileName) {
    if (!workFileName.empty()) ::unlink(suarq::diskName(companionName(workFileName)).c_str());
}

void reset() {
    state = TState{};
}

const TNotes& notes() {
    return state.notes;
}

void setNotes(const TNotes& notes) {
    state.notes = notes;
}

suvars::DigitSet notesOf(int column, int row) {
    return marksOf(state.notes, column, row);
}

bool toggleNote(int column, int row, int digit) {
    return toggle(state.notes, column, row, digit);
}

bool clearCell(int column, int row) {
    // notesOf answers 0 off the board, so this test also guards the indexing below.
    if (notesOf(column, row) == 0) return false;
    state.notes.marks[column][row] = 0;
    return true;
}

void digitEntered(int column, int row, int digit) {
    // The marks taken here are not kept anywhere in this module, so a caller that wants to undo
    // the entry must capture the state beforehand.
    clearCell(column, row);
    clearFromPeers(state.notes, column, row, digit);
}

bool noteMode() {
    return state.noteMode;
}

void setNoteMode(bool on) {
    state.noteMode = on;
}

bool saveNotes(const std::string& workFileName) {
    return writeCompanion(workFileName, state.notes, suvars::board());
}

LoadStatus loadNotes(const std::string& workFileName) {
    TNotes loaded;
    // The game's board must already be the loaded one, because the companion is compared with it;
    // called earlier, good marks would be refused.
    const LoadStatus status = readCompanion(workFileName, suvars::board(), loaded);
    state.notes = status == LoadStatus::loaded ? loaded : TNotes{};
    return status;
}

}  // namespace sunotes
