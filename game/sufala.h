// The board as the player hears it, shared by the commands and the play loop:
// a cell's announcement with its marks, a yes-or-no answer, and the game read
// from and written to its file with its marks beside it, the outcome said.
// It speaks and writes on the screen but decides no command: nothing here
// records a step or reads a command key.
#pragma once

#include <string>

namespace sufala {

// A click for an empty cell, then "notas: " and its marks when it has any (not
// in minimal verbosity); the synthesizer for a clue, the spelled clip voice
// for the player's own digit.
void speakCell(int column, int row);

// Reads one key with its echo; true when it is "S" or "s".
bool answeredYes();

// Board and clues from the file, then the marks saved beside it, which also
// tell the puzzle's clues from the player's entries: three clicks on success
// (a refused marks file is announced, "SUNTINVA", and gives none, every digit
// then a clue); a beep and "SUARQNAO" otherwise, the board as it was.
// A save cut short by an earlier run is finished or rolled back first.
bool loadWithNotes(const std::string& name);
// The board to the file and the marks beside it with the clues, the level and
// the time played, as one pair (sunotes::savePair): "SUSALVO"; when the pair
// could not be saved, with both files as they were, a beep and "SUERRGRV" at
// column 50, line 5.
bool saveWithNotes(const std::string& name);

}  // namespace sufala
