// The game's screen: a title line, the 9 x 9 board as a checkerboard of
// coloured boxes with the cursor cell highlighted, the status field with the
// cursor position, and the help line. Commands write their answers in the
// message panel right of the board (columns 50-80, lines 4-24).
#pragma once

namespace sudesen {

// Screen columns and lines of a cell (column and row 0-8): its five columns
// start at cellLeft; its digit line is cellDigitLine and the line below it
// belongs to the cell too.
int cellLeft(int column);
int cellDigitLine(int row);

// Cleared screen with the title; the cursor waits at column 1, line 3.
void drawTitle();
// Title, help line and status field.
void drawScreen();
// "L=" row " C=" column of the cursor at column 50, line 3; leaves the screen
// cursor at column 50, line 5.
void drawStatus();
// One cell; the screen cursor and the colour attribute are kept.
void drawCell(int column, int row);
// All 81 cells, then the status field.
void drawBoard();

}  // namespace sudesen
