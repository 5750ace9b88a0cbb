// The play loop and the player's commands: it draws the board, reads one key
// at a time, runs the command bound to it, keeps the cursor on the board,
// announces the cursor cell after navigation keys, and ends the game by
// abandon, by the solve command or by a full board. The assistance commands,
// the spoken side of entering digits and of the game files live here too.
#pragma once

#include <cstdint>
#include <string>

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
// Time spent, the congratulation, and the fireworks until a key is pressed.
void celebrate();

// ---- Cells ----

// A click for an empty cell (then its marks, if any), the synthesizer for a
// clue, the spelled clip voice for the player's own digit.
void speakCell(int column, int row);
// Places '1'-'9' in the cursor cell or empties it for '0', under the rules:
// a clue is refused, a conflict names the units that hold the digit.
void enterDigit(char c);
// Waits until a key is waiting, without taking it.
void waitForKey();

// ---- Assistance commands ----

void sayMissingInRow();
void sayMissingInColumn();
void sayMissingInBox();
void sayCandidates();
void gotoEasiestCell();
void sayCursorPosition();
void sayElapsedTime();
void sayStatistics();
void clearEntries();
// F5 (ask = true) asks for the digit; Ctrl+F5 looks for the last one again.
void findDigit(bool ask);
void readRow();
void readColumn();
void readBox();

// The F9 menu of the assistance commands: the letter of the chosen item, or
// Tab (9) when none was chosen.
uint8_t optionsMenu();

// ---- Game files, spoken ----

// Reads board and clues from the file: three clicks on success; a beep and
// SUARQNAO otherwise (the board stays as it was).
bool loadGame(const std::string& name);
// Writes the board: SUSALVO, or a beep and SUERRGRV at column 50, line 5
// (the old file is kept).
bool saveGame(const std::string& name);

}  // namespace sujoga
