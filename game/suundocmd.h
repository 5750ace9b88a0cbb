// Undo and redo as the player hears them (Ctrl+Z, Ctrl+Y), and the commands
// whose changes are recorded for them: entering or erasing a digit, the zero
// command, reading the saved game back. Each undo or redo names what it took
// back or did again ("Desfeito: 5 na linha 3 coluna 4"); a command that
// changed neither board nor marks is not recorded.
#pragma once

#include "game/suundo.h"

namespace suundocmd {

void undoCommand();
void redoCommand();

// A digit '0'-'9' entered out of note mode ('0' erases), recorded when it
// changed the cell; a placed digit takes its marks away (sunotes::digitEntered).
void enterDigit(char c);
// Z, asked first as always; recorded when it emptied something.
void clearEntries();
// F3, recorded when it changed board or marks.
void reloadGame();
// A change made elsewhere (a mark), recorded from the state before it.
void record(const suundo::TStep& step, const suundo::TSnapshot& before);

}  // namespace suundocmd
