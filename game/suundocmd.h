// Undo and redo as the player hears them (Ctrl+Z, Ctrl+Y), and the commands
// whose changes are recorded for them: entering or erasing a digit, the zero
// command, reading the saved game back. Each undo or redo names what it took
// back or did again ("Desfeito: 5 na linha 3 coluna 4"); a command that
// changed neither board nor marks is not recorded. These are the player's
// commands on the board: below them the board's own operations (suvars,
// suundo, sunotes) and its announcements (sufala); nothing here reads a key
// for a command or calls back into the play loop.
#pragma once

namespace suundocmd {

void undoCommand();
void redoCommand();

// A digit '0'-'9' entered in the cursor cell out of note mode ('0' erases),
// under the rules: stored, the cell is heard; a clue is refused ("SUNAOPOS");
// a conflict beeps three times and names the units that hold the digit; both
// refusals wait for a key, left for the play loop. Recorded when it changed
// the cell; a placed digit takes its marks away (sunotes::digitEntered).
void enterDigit(char c);
// Z: asked first ("SUQUERZE"); on "S" every entry is emptied, three clicks;
// the cursor goes to the top left either way. Recorded when it emptied something.
void zeroCommand();
// F3: the saved game read back with its marks, recorded when it changed board
// or marks.
void reloadCommand();

}  // namespace suundocmd
