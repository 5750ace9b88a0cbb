/*
 * Holds the one game being played in a single module object and answers rule questions about a
 * board. The rule checks build on one another: the digits of a unit are gathered into a bit set,
 * allowed digits and conflicts are read from such sets, and an entry is judged by those conflicts.
 * They take the board as a parameter and leave the game alone; enterDigitChecked applies them at
 * the cursor and stores the result. The clock reads no time itself, and must be started before
 * time is carried over, since starting clears the carried seconds.
 */
#include "game/suvars.h"

#include <bit>

namespace suvars {

namespace {

// The initial values here are what reset() returns to, so a new field needs one that suits a fresh
// start.
struct TState {
    TBoard board;
    int boardColumn = 0;
    int boardRow = 0;
    uint64_t startMs = 0;
    bool clockStarted = false;
    bool paused = false;
    uint64_t pausedAtMs = 0;
    int32_t carriedSeconds = 0;
    char level = 0;
    bool gameOver = false;
    std::string workFileName;
    std::string puzzleFileName;
    int searchDigit = 0;
};

TState state;

bool onBoard(int column, int row) {
    return column >= 0 && column < 9 && row >= 0 && row < 9;
}

// An empty cell gives no bit, so scans can combine every cell without testing it: 0 gives 0, 1
// gives 1, 5 gives 16.
DigitSet bitOf(int value) {
    return value >= 1 && value <= 9 ? DigitSet(1u << (value - 1)) : 0;
}

}  // namespace

int digitCount(DigitSet set) {
    // Bits above 8 are masked off first, so a complemented set is still counted rightly.
    return std::popcount(unsigned(set & allDigits));
}

std::string digitListText(DigitSet set) {
    std::string text;
    for (int d = 1; d <= 9; ++d)
        if (hasDigit(set, d)) {
            text += char('0' + d);
            text += ' ';
        }
    return text;
}

DigitSet digitsPresent(const TBoard& board, UnitKind unit, int column, int row) {
    if (!onBoard(column, row)) return 0;
    DigitSet present = 0;
    switch (unit) {
        case UnitKind::row:
            for (int c = 0; c < 9; ++c) present |= bitOf(board.cell[c][row]);
            break;
        case UnitKind::column:
            for (int r = 0; r < 9; ++r) present |= bitOf(board.cell[column][r]);
            break;
        case UnitKind::box: {
            // Subtracting the remainder finds the box's first cell: column 7 gives 6 and row 5
            // gives 3, so columns 6-8 and rows 3-5 are scanned.
            const int left = column - column % 3, top = row - row % 3;
            for (int r = top; r < top + 3; ++r)
                for (int c = left; c < left + 3; ++c) present |= bitOf(board.cell[c][r]);
            break;
        }
    }
    return present;
}

DigitSet allowedDigits(const TBoard& board, int column, int row) {
    if (!onBoard(column, row)) return 0;
    // Complemented presence masks intersected; only bits 0-8 are kept.
    const DigitSet rowFree = DigitSet(~digitsPresent(board, UnitKind::row, column, row));
    const DigitSet columnFree = DigitSet(~digitsPresent(board, UnitKind::column, column, row));
    const DigitSet boxFree = DigitSet(~digitsPresent(board, UnitKind::box, column, row));
    return DigitSet(rowFree & columnFree & boxFree & allDigits);
}

// The cell's own value is scanned too, so typing the digit a cell already holds gives 1 + 2 + 4 =
// 7, a conflict.
int conflictFlags(const TBoard& board, int column, int row, int digit) {
    if (!onBoard(column, row) || digit < 1 || digit > 9) return 0;
    int flags = 0;
    if (hasDigit(digitsPresent(board, UnitKind::row, column, row), digit)) flags |= conflictRow;
    if (hasDigit(digitsPresent(board, UnitKind::column, column, row), digit))
        flags |= conflictColumn;
    if (hasDigit(digitsPresent(board, UnitKind::box, column, row), digit)) flags |= conflictBox;
    return flags;
}

bool isBoardFull(const TBoard& board) {
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (board.cell[c][r] == 0) return false;
    return true;
}

EntryCheck checkEntry(const TBoard& board, int column, int row, char c) {
    EntryCheck check;
    // Returns the defaults: invalid, digit 0, no flags.
    if (!onBoard(column, row) || c < '0' || c > '9') return check;
    check.digit = c - '0';
    // Tested before the digit is looked at, so '0' cannot erase a clue either.
    if (board.clue[column][row]) {
        check.outcome = EntryOutcome::clueRefused;
        return check;
    }
    // Erasing needs no test.
    check.flags = check.digit == 0 ? 0 : conflictFlags(board, column, row, check.digit);
    // Here stored is only a permission; the board is const and the caller does the writing.
    check.outcome = check.flags == 0 ? EntryOutcome::stored : EntryOutcome::conflict;
    return check;
}

CellVoice cellVoice(const TBoard& board, int column, int row) {
    if (!onBoard(column, row) || board.cell[column][row] == 0) return CellVoice::empty;
    return board.clue[column][row] ? CellVoice::clue : CellVoice::entry;
}

void reset() {
    // The object is assigned, not replaced, so references given out by board() or the file name
    // functions stay valid and show the new values.
    state = TState{};
}

const TBoard& board() {
    return state.board;
}

void setBoard(const TBoard& board) {
    state.board = board;
    // Only 0-9 may ever stand in a cell: the statistics use values as an index.
    for (auto& column : state.board.cell)
        for (auto& value : column)
            if (value > 9) value = 0;
}

bool setCell(int column, int row, int value) {
    if (!onBoard(column, row) || value < 0 || value > 9) return false;
    // Clue flags are not consulted: a caller can overwrite a clue through this.
    state.board.cell[column][row] = uint8_t(value);
    return true;
}

int cellValue(int column, int row) {
    return onBoard(column, row) ? state.board.cell[column][row] : 0;
}

bool isClue(int column, int row) {
    return onBoard(column, row) && state.board.clue[column][row];
}

int boardColumn() {
    return state.boardColumn;
}
int boardRow() {
    return state.boardRow;
}
void setBoardColumn(int column) {
    // Kept as given, even outside 0-8; until the cursor is brought back, checkEntry answers
    // invalid for it.
    state.boardColumn = column;
}
void setBoardRow(int row) {
    state.boardRow = row;
}

EntryCheck enterDigitChecked(char c) {
    const EntryCheck check = checkEntry(state.board, state.boardColumn, state.boardRow, c);
    // This outcome also proves that the cursor is on the board, so the indexing needs no further
    // test.
    if (check.outcome == EntryOutcome::stored)
        state.board.cell[state.boardColumn][state.boardRow] = uint8_t(check.digit);
    return check;
}

bool clearEntries() {
    bool changed = false;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c)
            if (!state.board.clue[c][r] && state.board.cell[c][r] != 0) {
                state.board.cell[c][r] = 0;
                changed = true;
            }
    return changed;
}

void startClock(uint64_t nowMs) {
    state.startMs = nowMs;
    state.clockStarted = true;
    state.paused = false;
    // Carried time is dropped here, so carryClock has to be called after this and not before.
    state.carriedSeconds = 0;
}

int32_t elapsedSeconds(uint64_t nowMs) {
    if (!state.clockStarted) return 0;
    // While paused, the moment of the pause stands in for now, which holds the result still.
    const uint64_t until = state.paused ? state.pausedAtMs : nowMs;
    // A time before the start counts as 0, as the unsigned subtraction would wrap round. Started
    // at 1000, a reading at 4999 gives 3 whole seconds; with 60 carried over the answer is 63.
    const uint64_t ran = until > state.startMs ? (until - state.startMs) / 1000 : 0;
    const uint64_t seconds = ran + uint64_t(state.carriedSeconds);
    // Held at the largest int32_t instead of overflowing.
    return seconds > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(seconds);
}

void carryClock(int32_t seconds) {
    // Replaces the carried time and does not add to it; a negative value becomes 0, which keeps
    // the unsigned sum in elapsedSeconds right.
    state.carriedSeconds = seconds > 0 ? seconds : 0;
}

void pauseClock(uint64_t nowMs) {
    // A second pause must not move pausedAtMs, or the time between the two would count as played.
    if (!state.clockStarted || state.paused) return;
    state.paused = true;
    state.pausedAtMs = nowMs;
}

// Started at 1000, paused at 5000 and resumed at 8000, the start becomes 4000, so a reading at
// 9000 gives 5 seconds: 4 before the pause and 1 after.
void resumeClock(uint64_t nowMs) {
    if (!state.paused) return;
    state.paused = false;
    // The start moves on by the pause, so the pause never counts.
    if (nowMs > state.pausedAtMs) state.startMs += nowMs - state.pausedAtMs;
}

bool clockPaused() {
    return state.paused;
}

char level() {
    return state.level;
}

void setLevel(char level) {
    state.level = level == 'F' || level == 'M' || level == 'D' ? level : 0;
}

bool gameOver() {
    return state.gameOver;
}
void setGameOver(bool over) {
    state.gameOver = over;
}

const std::string& workFileName() {
    return state.workFileName;
}
void setWorkFileName(const std::string& name) {
    state.workFileName = name;
}
const std::string& puzzleFileName() {
    return state.puzzleFileName;
}
void setPuzzleFileName(const std::string& name) {
    state.puzzleFileName = name;
}

int searchDigit() {
    return state.searchDigit;
}
void setSearchDigit(int digit) {
    // A value out of range is ignored and the last digit stays, unlike setLevel, which falls back
    // to 0.
    if (digit >= 0 && digit <= 9) state.searchDigit = digit;
}

}  // namespace suvars
