// The game's screen: a title line, the 9 x 9 board as a checkerboard of
// coloured boxes with the cursor cell highlighted, the status field with the
// cursor position, and the help line. Commands write their answers in the
// message panel right of the board (columns 50-80, lines 4-24).
#pragma once

#include "game/suvars.h"

namespace sudesen {

// The console colour numbers the board is painted with; what they look like
// is the console's colour map (TABCORES), which the high-contrast screen
// changes. That screen also has a cursor of its own: the usual white would
// vanish on its yellow box.
struct BoardColours {
    int lightBox, darkBox;        // backgrounds of the checkerboard's boxes
    int cursor;                   // background of the cursor cell
    int clue, entry;              // digits on a box: given, the player's own (and notes)
    int cursorClue, cursorEntry;  // the same on the cursor cell
};
// The colours of the screen shown now, usual or high-contrast.
const BoardColours& boardColours();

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
// A cell's pencil marks, as small as text cells allow: each digit at a place
// of its own in the cell's two lines ("12345" above, "6789" below, a blank
// for a digit not noted), on the cell's box or cursor colour. The screen
// cursor and the colour attribute are kept.
void drawCellNotes(int column, int row, suvars::DigitSet notes);
// All 81 cells, the cursor cell's notes in the panel, then the status field.
void drawBoard();
// Column 50, line 4 of the panel: "notas: " and the marks of the cursor cell
// when it is empty and has any, else blank. The screen cursor and the colour
// attribute are kept.
void drawCursorNotes();

}  // namespace sudesen
