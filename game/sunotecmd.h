// Notes by ear, the commands: N turns note mode on and off; in note mode a
// digit toggles that mark in the cursor cell, and space, "." or "0" clears the
// cell's marks (a filled cell or a clue takes no marks: a message says so).
// Out of note mode a digit is entered as always, then its marks go from the
// cell and from the digit's row, column and box, and the step can be undone.
// An empty cell's announcement ends with its marks ("notas: 1 5 7").
#pragma once

#include <string>

#include "game/suarq.h"

namespace sunotecmd {

// N: note mode on or off, announced.
void toggleNoteMode();
// A digit key '0'-'9' ('0' also for space and "."), in or out of note mode.
void digitKey(char c);
// Heard after an empty cell's click: "notas: " and its marks, when it has any.
void speakNotes(int column, int row);

// The board to the work file, then the marks beside it; "SUERRGRV" when
// either failed (the marks are not written when the board was not).
suarq::TFileResult saveBoardAndNotes(const std::string& workFileName);
// The marks saved beside the work file, after its board was loaded: none when
// there is no companion file; a refused one is announced and gives none.
void loadNotes(const std::string& workFileName);

}  // namespace sunotecmd
