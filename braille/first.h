// Braille-first play: the display shows what the game has for the player in
// a shape made for braille, rather than the screen row drawn for the eye. The
// line holds the board row of the cursor, compact (nine cells with a single
// sign between boxes, an empty cell as one sign), then the game's latest
// answer as text; the row and column come first when the display has room.
// This module composes the line and keeps what it is made of; the BRLTTY
// output draws it and turns the display's keys into the game's keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace braille {

// The cursor's board row as the game has it. Rows and columns count from 0.
struct BoardRow {
    int row = 0;
    int column = 0;
    uint8_t digits[9] = {};  // 0: empty
    bool entries[9] = {};    // the player's digits, not clues
};

// Signs of the compact row.
constexpr char emptySign = '-';
constexpr char boxSign = '|';
// Marks the player's own digits, as BrlAPI's dot 8.
constexpr uint8_t entryDots = 0x80;
// The place is written before the row from this many cells on.
constexpr int placeCells = 20;

struct FirstLine {
    std::string text;           // cp1252: the board part, a blank, the answer
    std::vector<uint8_t> dots;  // dots added to each cell of text
    int cursor = -1;            // cell of the cursor's board cell, -1 without a board
    std::vector<int> columnAt;  // board column shown at each cell of text, -1 for none
};

// The line for a display of `cells` cells; board may be null (no game on).
FirstLine composeFirstLine(int cells, const BoardRow* board, const std::string& answer);

// The line's piece that the display shows at pan step `pan`.
int panSteps(const FirstLine& line, int cells);

bool brailleFirst();
void setBrailleFirst(bool on);

// The game tells its cursor's row whenever it draws the board, and that its
// board is gone when play ends.
void showBoardRow(const BoardRow& row);
void closeBoard();
// The row last told, or null.
const BoardRow* boardRow();

// Which answer the line shows: 0 the current one, n the n-th before it. Going
// back past the oldest stays at the oldest; a new answer or board row shows
// the current one again.
int answerShown();
void showOlderAnswer();
void showNewerAnswer();
// The answers changed: a new one is shown from its start, one that grew is
// shown where the display is.
void answersChanged(bool began);
// Whether the display should go back to the line's start.
bool takeRestart();
// The text of the answer shown, marked with its place when it is an older one.
std::string shownAnswer();

// Called whenever the line's content changes (the BRLTTY output redraws).
void setFirstLineListener(void (*changed)());

// Back to the start: off, no board, the current answer (tests).
void resetBrailleFirst();

}  // namespace braille
