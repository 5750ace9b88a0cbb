/*
 * Keeps the player's pencil marks and stores them in a companion file next to the work file,
 * together with the clues, the level and the time. The marks, the note mode and the play data last
 * loaded live in one shared state; the functions that take a TNotes work without it. A save of
 * both files goes through replacePair, where the rename of the work file decides whether the save
 * happened. If the companion was not put in place after that, finishPendingSave completes it
 * later. loadNotes compares the companion with the current board, so the board must be loaded
 * first.
 */
#include "game/sunotes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "game/suarq.h"
#include "platform/datafile.h"

namespace sunotes {

namespace {

// Fifteen short lines; anything far bigger is not a companion file.
constexpr size_t maxNotesBytes = 4096;
// Still accepted when read, though formatNotes writes the second form. A first-form file brings
// marks but no clues, level or time.
constexpr std::string_view firstForm = "NOTAS 1";
constexpr std::string_view secondForm = "NOTAS 2";
constexpr std::string_view levelLine = "NIVEL ";
constexpr std::string_view timeLine = "TEMPO ";
constexpr std::string_view lastLine = "FIM";
// Lines of each form: heading, board, nine lines of marks, FIM; the second
// adds the clues, the level and the time.
constexpr size_t firstFormLines = 12, secondFormLines = 15;
// Nine digits at most keep the value within int32_t: 999999999 is below 2147483647. formatNotes
// limits the time to the same number, so what it writes can be read back.
constexpr size_t maxSecondsDigits = 9;

bool onBoard(int column, int row) {
    return column >= 0 && column < 9 && row >= 0 && row < 9;
}

// Digit 1 is bit 0 and digit 9 is bit 8, value 256. The digit must be 1-9, since 0 would shift by
// a negative count; the callers check this first.
suvars::DigitSet bitOf(int digit) {
    return suvars::DigitSet(1u << (digit - 1));
}

// "-" or the digits in ascending order, each once.
bool parseField(std::string_view field, suvars::DigitSet& marks) {
    marks = 0;
    if (field == "-") return true;
    if (field.empty()) return false;
    int last = 0;
    for (char ch : field) {
        // Comparing with the previous digit refuses wrong order and repeats in one test. "157"
        // sets bits 0, 4 and 6, which is 81; "151" fails at its last digit because 1 is not above
        // 5.
        if (ch < '1' || ch > '9' || ch - '0' <= last) return false;
        last = ch - '0';
        marks |= bitOf(last);
    }
    return true;
}

// Nine fields of marks, none on a filled cell.
bool parseMarksLine(std::string_view line, int row, const suvars::TBoard& board, TNotes& notes) {
    for (int c = 0; c < 9; ++c) {
        const size_t blank = line.find(' ');
        const bool lastField = c == 8;
        // The first eight fields must be followed by a blank and the ninth must not, so a line
        // with too few or too many fields is refused. Two blanks in a row leave an empty field,
        // which parseField refuses.
        if (lastField != (blank == std::string_view::npos)) return false;
        if (!parseField(line.substr(0, blank), notes.marks[c][row])) return false;
        if (notes.marks[c][row] != 0 && board.cell[c][row] != 0) return false;
        // The ninth field has no blank after it, and npos + 1 would wrap to 0, so the rest of the
        // line is removed by its size.
        line.remove_prefix(lastField ? line.size() : blank + 1);
    }
    return true;
}

// "1" for a clue, "0" otherwise, on filled cells only.
bool parseCluesLine(std::string_view line, const suvars::TBoard& board, bool (&clue)[9][9]) {
    if (line.size() != 81) return false;
    for (size_t at = 0; at < 81; ++at) {
        // The flags run row by row, while the arrays are indexed column first: position 29 is
        // column 2, row 3.
        const int c = int(at % 9), r = int(at / 9);
        if (line[at] != '0' && line[at] != '1') return false;
        clue[c][r] = line[at] == '1';
        if (clue[c][r] && board.cell[c][r] == 0) return false;
    }
    return true;
}

bool parseLevelLine(std::string_view line, char& level) {
    if (!line.starts_with(levelLine) || line.size() != levelLine.size() + 1) return false;
    const char letter = line.back();
    if (letter != 'F' && letter != 'M' && letter != 'D' && letter != '-') return false;
    level = letter == '-' ? 0 : letter;
    return true;
}

bool parseTimeLine(std::string_view line, int32_t& seconds) {
    if (!line.starts_with(timeLine)) return false;
    line.remove_prefix(timeLine.size());
    return suarq::parseDigits(line, maxSecondsDigits, seconds);
}

// Whether the board holds a digit that is not a clue: the work file cannot tell.
bool hasEntries(const suvars::TBoard& board) {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (board.cell[c][r] != 0 && !board.clue[c][r]) return true;
    return false;
}

struct TState {
    TNotes notes;
    bool noteMode = false;
    TPlay loadedPlay;
};

TState state;

}  // namespace

bool toggle(TNotes& notes, int column, int row, int digit) {
    if (!onBoard(column, row) || digit < 1 || digit > 9) return false;
    // Exclusive or turns the mark on if it was off and off if it was on; the value returned is the
    // state after the change.
    notes.marks[column][row] ^= bitOf(digit);
    return suvars::hasDigit(notes.marks[column][row], digit);
}

// The row, column and box overlap and include the cell itself. Clearing a bit twice does no harm,
// so the overlaps need no special case.
void clearFromPeers(TNotes& notes, int column, int row, int digit) {
    if (!onBoard(column, row) || digit < 1 || digit > 9) return;
    const suvars::DigitSet keep = suvars::DigitSet(~bitOf(digit));
    for (int i = 0; i < 9; ++i) {
        notes.marks[i][row] &= keep;
        notes.marks[column][i] &= keep;
    }
    // Rounds down to the box's first column and row: column 5, row 7 gives left 3 and top 6.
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

std::string formatNotes(const TNotes& notes, const suvars::TBoard& board, const TPlay& play) {
    std::string text(secondForm);
    text += "\r\n";
    text += suarq::formatBoard(board);  // ends with its own CR LF
    // A clue counts only on a filled cell, because parseCluesLine refuses the whole file for a
    // clue on an empty one.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) text += board.clue[c][r] && board.cell[c][r] != 0 ? '1' : '0';
    text += "\r\n";
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            if (c > 0) text += ' ';
            // A filled cell has no marks to keep, whatever was left on it.
            const suvars::DigitSet marks = board.cell[c][r] == 0 ? marksOf(notes, c, r) : 0;
            if (marks == 0) text += '-';
            for (int d = 1; d <= 9; ++d)
                if (suvars::hasDigit(marks, d)) text += char('0' + d);
        }
        text += "\r\n";
    }
    text += levelLine;
    text += play.level == 'F' || play.level == 'M' || play.level == 'D' ? play.level : '-';
    text += "\r\n";
    text += timeLine;
    text += std::to_string(std::clamp(play.seconds, int32_t(0), int32_t(999999999)));
    text += "\r\n";
    text += lastLine;
    text += "\r\n";
    return text;
}

bool parseNotesText(std::string_view bytes, const suvars::TBoard& board, TCompanion& out) {
    std::string_view lines[secondFormLines];
    size_t count = 0;
    if (!suarq::splitWholeLines(bytes, lines, count) || count == 0) return false;
    const bool second = lines[0] == secondForm;
    if (!second && lines[0] != firstForm) return false;
    if (count != (second ? secondFormLines : firstFormLines) || lines[count - 1] != lastLine)
        return false;
    // The board line must be the loaded board's: marks of another game are not ours.
    std::string boardLine = suarq::formatBoard(board);
    // Cuts off the CR LF that formatBoard adds, as the split lines carry no line ends.
    boardLine.resize(81);
    if (lines[1] != boardLine) return false;
    // Filled in apart from out, so the caller's data stays untouched when a later line is refused.
    TCompanion read;
    size_t next = 2;
    if (second) {
        if (!parseCluesLine(lines[next++], board, read.clue)) return false;
        read.cluesKept = true;
    }
    for (int r = 0; r < 9; ++r)
        if (!parseMarksLine(lines[next++], r, board, read.notes)) return false;
    if (second && (!parseLevelLine(lines[next++], read.play.level) ||
                   !parseTimeLine(lines[next++], read.play.seconds)))
        return false;
    out = read;
    return true;
}

std::string companionName(const std::string& workFileName) {
    return workFileName + ".notas";
}

bool writeCompanion(const std::string& workFileName, const TNotes& notes,
                    const suvars::TBoard& board, const TPlay& play) {
    if (workFileName.empty()) return false;
    const std::string name = companionName(workFileName);
    // With nothing worth keeping, the companion is removed rather than written. One that did not
    // exist counts as success, since the result is the same.
    if (isEmpty(notes) && !hasEntries(board) && play.level == 0 && play.seconds <= 0)
        return ::unlink(suarq::diskName(name).c_str()) == 0 || errno == ENOENT;
    return suarq::writeFileSafely(name, formatNotes(notes, board, play));
}

LoadStatus readCompanion(const std::string& workFileName, const suvars::TBoard& board,
                         TCompanion& out) {
    if (workFileName.empty()) return LoadStatus::none;
    const std::string name = companionName(workFileName);
    struct stat st {};
    // Only a missing file means there are no notes. Other stat errors fall through to the read,
    // whose failure is reported as refused.
    if (::stat(suarq::diskName(name).c_str(), &st) != 0 && errno == ENOENT) return LoadStatus::none;
    std::string bytes;
    if (!suarq::readSmallFile(name, maxNotesBytes, bytes)) return LoadStatus::refused;
    return parseNotesText(bytes, board, out) ? LoadStatus::loaded : LoadStatus::refused;
}

void forgetCompanion(const std::string& workFileName) {
    if (!workFileName.empty()) ::unlink(suarq::diskName(companionName(workFileName)).c_str());
}

namespace {

constexpr std::string_view removalForm = "NOTAS -";

// Stands in for a companion when the save means there should be none. It carries the board so that
// finishPendingSave can tell whether the work file it belongs to was really replaced.
// parseNotesText does not accept its heading, so it is recognised by comparing the whole text.
std::string removalRecord(const suvars::TBoard& board) {
    std::string text(removalForm);
    text += "\r\n";
    text += suarq::formatBoard(board);
    text += lastLine;
    text += "\r\n";
    return text;
}

bool nothingToKeep(const TNotes& notes, const suvars::TBoard& board, const TPlay& play) {
    return isEmpty(notes) && !hasEntries(board) && play.level == 0 && play.seconds <= 0;
}

// The pending companion's text put in place: renamed over the companion, or
// for a removal record the companion removed, then the record.
bool applyPending(const std::string& pending, bool removal, const std::string& companionTarget) {
    if (!removal) return ::rename(pending.c_str(), companionTarget.c_str()) == 0;
    // The companion goes first and the record last. If the work stops between the two, the record
    // is still there, and the repeat accepts that the companion is already gone.
    if (::unlink(companionTarget.c_str()) != 0 && errno != ENOENT) return false;
    return ::unlink(pending.c_str()) == 0 || errno == ENOENT;
}

// Work file bytes, then a companion's: one pair, decided by the work file's rename.
bool replacePair(const std::string& workFileName, std::string_view boardBytes,
                 const std::string& companionBytes, bool removal) {
    if (workFileName.empty()) return false;
    // This save uses the same temporary names, so a companion still pending from an earlier save
    // must be settled before it is overwritten.
    finishPendingSave(workFileName);
    const std::string work = suarq::writeTarget(suarq::diskName(workFileName));
    const std::string companion = suarq::writeTarget(suarq::diskName(companionName(workFileName)));
    if (!suarq::replaceable(work) || !suarq::replaceable(companion)) return false;
    const std::string pending = suarq::tempName(companion);
    const std::string boardTemp = suarq::tempName(work);
    // Both temporary files are written in full before a rename. A failure up to the work file's
    // rename therefore leaves the old board and its old companion in place as a pair.
    if (!suarq::writeSynced(pending, companionBytes, companion)) return false;
    if (!suarq::writeSynced(boardTemp, boardBytes, work)) {
        ::unlink(pending.c_str());
        return false;
    }
    if (::rename(boardTemp.c_str(), work.c_str()) != 0) {
        ::unlink(boardTemp.c_str());
        ::unlink(pending.c_str());
        return false;
    }
    // Comes before the companion is touched, so that the new board's rename is asked onto the disk
    // ahead of the change that depends on it.
    suarq::syncFolderOf(work);
    // The board is saved: the companion follows now, or at the next start.
    if (applyPending(pending, removal, companion)) suarq::syncFolderOf(companion);
    // True even when the companion could not be put in place: the board is saved, and the pending
    // file remains for finishPendingSave.
    return true;
}

}  // namespace

bool savePair(const std::string& workFileName, const TNotes& notes, const suvars::TBoard& board,
              const TPlay& play) {
    const bool removal = nothingToKeep(notes, board, play);
    return replacePair(workFileName, suarq::formatBoard(board),
                       removal ? removalRecord(board) : formatNotes(notes, board, play), removal);
}

suarq::TFileResult copyPuzzleAlone(const std::string& puzzleDiskPath,
                                   const std::string& workFileName) {
    std::string copy;
    suvars::TBoard board;
    const suarq::TFileResult read = suarq::puzzleCopyText(puzzleDiskPath, copy, board);
    if (!read.ok()) return read;
    // The puzzle's copied text becomes the work file, and the removal record takes away the
    // companion of the game that was there before.
    if (!replacePair(workFileName, copy, removalRecord(board), true))
        return {suarq::FileStatus::writeFailed, "SUERRGRV"};
    return read;
}

suarq::TFileResult writeBoardAlone(const std::string& workFileName, const suvars::TBoard& board) {
    if (!replacePair(workFileName, suarq::formatBoard(board), removalRecord(board), true))
        return {suarq::FileStatus::writeFailed, "SUERRGRV"};
    return {suarq::FileStatus::ok, "SUSALVO"};
}

void finishPendingSave(const std::string& workFileName) {
    if (workFileName.empty()) return;
    const std::string work = suarq::writeTarget(suarq::diskName(workFileName));
    const std::string companion = suarq::writeTarget(suarq::diskName(companionName(workFileName)));
    // A work file's temporary file was never renamed: its save did not happen.
    ::unlink(suarq::tempName(work).c_str());
    const std::string pending = suarq::tempName(companion);
    std::string bytes;
    bool tooBig = false;
    if (!platform::readDataFile(pending, maxNotesBytes, bytes, tooBig)) {
        ::unlink(pending.c_str());  // a FIFO or a folder by that name is no save of ours
        return;
    }
    suvars::TBoard saved;
    std::string workBytes;
    const bool haveBoard = platform::readDataFile(work, 1 << 20, workBytes, tooBig) &&
                           suarq::parseBoardText(workBytes, saved) == suarq::FileStatus::ok;
    // Whole and of the board the work file now holds: that save reached its
    // work file, and only the companion is left to do.
    bool finish = false;
    bool removal = false;
    if (haveBoard) {
        TCompanion parsed;
        // The record is rebuilt from the board now in the work file. If the rename never took
        // place, that is still the old board, so a record or companion made for a different board
        // does not match and is dropped.
        removal = bytes == removalRecord(saved);
        finish = removal || parseNotesText(bytes, saved, parsed);
    }
    if (!finish || !applyPending(pending, removal, companion)) ::unlink(pending.c_str());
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
    // Also covers a cell off the board, for which notesOf gives 0, so the index below is within
    // range.
    if (notesOf(column, row) == 0) return false;
    state.notes.marks[column][row] = 0;
    return true;
}

// The cell's marks go whatever the digit; with digit 0 clearFromPeers does nothing and the other
// cells keep theirs.
void digitEntered(int column, int row, int digit) {
    clearCell(column, row);
    clearFromPeers(state.notes, column, row, digit);
}

bool fillCandidates() {
    const suvars::TBoard& board = suvars::board();
    TNotes filled;
    // Built from an empty set, so the player's earlier marks are replaced, not added to, and
    // filled cells end up without marks.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (board.cell[c][r] == 0) filled.marks[c][r] = suvars::allowedDigits(board, c, r);
    if (filled == state.notes) return false;
    state.notes = filled;
    return true;
}

bool clearAll() {
    if (isEmpty(state.notes)) return false;
    state.notes = TNotes{};
    return true;
}

bool noteMode() {
    return state.noteMode;
}

void setNoteMode(bool on) {
    state.noteMode = on;
}

bool saveNotes(const std::string& workFileName, const TPlay& play) {
    return writeCompanion(workFileName, state.notes, suvars::board(), play);
}

bool saveGameAndNotes(const std::string& workFileName, const TPlay& play) {
    return savePair(workFileName, state.notes, suvars::board(), play);
}

LoadStatus loadNotes(const std::string& workFileName) {
    TCompanion loaded;
    const LoadStatus status = readCompanion(workFileName, suvars::board(), loaded);
    // When the file is missing or refused, the marks of the previous game are cleared rather than
    // left on the new board.
    state.notes = status == LoadStatus::loaded ? loaded.notes : TNotes{};
    state.loadedPlay = status == LoadStatus::loaded ? loaded.play : TPlay{};
    if (status != LoadStatus::loaded || !loaded.cluesKept) return status;
    // The work file made every digit a clue; the puzzle's own clues are these.
    suvars::TBoard board = suvars::board();
    // Only the clue flags are replaced; the digits stay those of the work file, which
    // parseNotesText has already matched with the companion's board line.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) board.clue[c][r] = loaded.clue[c][r];
    suvars::setBoard(board);
    // Level 0 stands for "-" in the file, a level not known, and leaves the current one as it is.
    // The time is not applied here; it is available through loadedPlay.
    if (loaded.play.level != 0) suvars::setLevel(loaded.play.level);
    return status;
}

TPlay loadedPlay() {
    return state.loadedPlay;
}

}  // namespace sunotes
