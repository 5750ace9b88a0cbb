// The game state: the one Sudoku being played, the cursor, the clock, the end
// flag and the two file names, with the rule checks every command relies on.
// Cells are indexed [column][row], both 0-8; a cell holds 0 (empty) to 9.
// Nothing here speaks or draws: the checks return what they found and the
// commands that speak it are built on top.
#pragma once

#include <cstdint>
#include <string>

namespace suvars {

// A set of digits: bit d-1 stands for digit d; only bits 0-8 carry meaning.
using DigitSet = uint16_t;
constexpr DigitSet allDigits = 0x1ff;

inline bool hasDigit(DigitSet set, int digit) {
    return (set >> (digit - 1)) & 1;
}
int digitCount(DigitSet set);
// Each digit of the set in ascending order, each followed by a blank: the
// way the game writes and says a list of digits ("2 5 7 ").
std::string digitListText(DigitSet set);

// The board and its clue flags, by value, so the checks can run on any board.
struct TBoard {
    uint8_t cell[9][9] = {};  // [column][row]: 0 = empty, 1-9 = digit
    bool clue[9][9] = {};     // given by the loaded file; the player may not change it
};

enum class UnitKind : uint8_t { row, column, box };

// Conflict flags as conflictFlags answers them, added together.
constexpr int conflictRow = 1;
constexpr int conflictColumn = 2;
constexpr int conflictBox = 4;

// ---- Rule checks on a board (pure) ----

// Digits that occur in the row, column or box of the cell (column, row).
DigitSet digitsPresent(const TBoard& board, UnitKind unit, int column, int row);
// Digits in none of the cell's three units; the cell itself takes part in all three scans.
DigitSet allowedDigits(const TBoard& board, int column, int row);
// 1 if digit occurs in the row, 2 in the column, 4 in the box (cell included).
int conflictFlags(const TBoard& board, int column, int row, int digit);
// True when no cell holds 0; the digits are not tested against the rules.
bool isBoardFull(const TBoard& board);

// What typing a character on a cell leads to; the checking half of enterDigit.
enum class EntryOutcome : uint8_t {
    stored,       // the digit (or 0 for erase) may be stored
    clueRefused,  // the cell is a clue: "SUNAOPOS"
    conflict,     // flags say which units already hold the digit
    invalid,      // not a character '0'-'9', or the cell is off the board
};
struct EntryCheck {
    EntryOutcome outcome = EntryOutcome::invalid;
    int digit = 0;  // 0-9 when the character was a digit
    int flags = 0;  // conflictFlags for a conflict, else 0
};
EntryCheck checkEntry(const TBoard& board, int column, int row, char c);

// How a cell is announced: a click, the synthesizer or the spelled clip voice.
enum class CellVoice : uint8_t { empty, clue, entry };
CellVoice cellVoice(const TBoard& board, int column, int row);

// ---- The game state of this run (module state) ----

// Everything back to zero, as at program start.
void reset();

const TBoard& board();
// Replaces values and clue flags together, as loading a file does.
void setBoard(const TBoard& board);
// Stores a value 0-9 without any rule test (solver, zero command); false when
// the cell or the value is out of range, and then nothing changes.
bool setCell(int column, int row, int value);
int cellValue(int column, int row);  // 0 when off the board
bool isClue(int column, int row);    // false when off the board

// The cursor; the play loop clamps it back into 0-8 after every command.
int boardColumn();
int boardRow();
void setBoardColumn(int column);
void setBoardRow(int row);

// checkEntry on the cursor cell of the game board; on `stored` the digit is put in.
EntryCheck enterDigitChecked(char c);
// Every cell that is not a clue emptied (the zero command's change); true when
// one of them held a digit.
bool clearEntries();

// The clock takes monotonic milliseconds from the caller, so a game that
// spans midnight still counts real seconds. Starting it forgets any pause and
// any time carried over.
void startClock(uint64_t nowMs);
// Whole seconds since startClock, pauses left out, plus the seconds carried
// over; 0 before it and during the first second.
int32_t elapsedSeconds(uint64_t nowMs);
// Seconds played before this run, for a game continued from its save; they
// count in elapsedSeconds from now on.
void carryClock(int32_t seconds);
// A paused clock does not move until it resumes; pausing twice, or resuming a
// running clock, changes nothing.
void pauseClock(uint64_t nowMs);
void resumeClock(uint64_t nowMs);
bool clockPaused();

// The level of the game being played: 'F', 'M' or 'D', or 0 when not known
// (a game saved before levels were kept with it).
char level();
void setLevel(char level);

bool gameOver();
void setGameOver(bool over);

// File names are cp1252 here, as every text inside the program.
const std::string& workFileName();
void setWorkFileName(const std::string& name);
const std::string& puzzleFileName();
void setPuzzleFileName(const std::string& name);

// The digit last looked for by the number search; 0 stands for an empty cell.
int searchDigit();
void setSearchDigit(int digit);

}  // namespace suvars
