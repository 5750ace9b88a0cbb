// The play loop and the player's commands: it draws the board, reads one key
// at a time, runs the command bound to it, keeps the cursor on the board,
// announces the cursor cell after navigation keys, and ends the game by
// abandon, by the solve command or by a full board. The assistance commands
// that only look at the board live here too; the commands that change it and
// are recorded for undo are suundocmd's and sunotecmd's, the announcements
// they share sufala's. Nothing below calls back into this module.
#pragma once

#include <cstdint>

#include "console/keyboard.h"

namespace sujoga {

// ---- The play loop ----

// Runs one game on the loaded board, to its end.
void playLoop();
// Brings the cursor back into 0-8, one beep for each correction.
void clampCursor();
// Clears lines 4-24 from column 50 and leaves the screen cursor at column 50, line 5.
void clearPanel();
// "Quer abandonar o jogo? "; true when the answer is "S".
bool confirmAbandon();
// Time spent, the congratulation, the level's best time, and the fireworks
// until a key is pressed.
void celebrate();

// ---- Assistance commands ----

void sayMissingInRow();
void sayMissingInColumn();
void sayMissingInBox();
void sayCandidates();
void gotoEasiestCell();
void sayCursorPosition();
void sayElapsedTime();
void sayStatistics();
// F5 (ask = true) asks for the digit; Ctrl+F5 looks for the last one again.
void findDigit(bool ask);
void readRow();
void readColumn();
void readBox();
// J: a row and a column, one digit key each, then the cell there is heard.
void gotoRowAndColumn();
// B: a box 1-9; the cursor goes to its top-left cell, whose place and content are heard.
void gotoBox();
// K: how many entries are wrong, without naming them.
void checkBoard();
// Ctrl+T: the time played in hours, minutes and seconds.
void sayPlayTime();
// P: the clock stops until the next key, which only ends the pause.
void pauseGame();

// The F9 menu of every command: the key of the chosen item, or Tab (9) when
// none was chosen.
console::Key optionsMenu();

}  // namespace sujoga
