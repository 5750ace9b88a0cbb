// Notes by ear, the commands: N turns note mode on and off; in note mode a
// digit toggles that mark in the cursor cell, and space, "." or "0" clears the
// cell's marks (a filled cell or a clue takes no marks: a message says so).
// Out of note mode a digit is entered as always (suundocmd::enterDigit), then
// its marks go from the cell and from the digit's row, column and box, and the
// step can be undone. An empty cell's announcement ends with its marks
// ("notas: 1 5 7", sufala::speakCell). The whole board's marks can be filled
// with every cell's candidates, or cleared, at once.
#pragma once

namespace sunotecmd {

// N: note mode on or off, announced.
void toggleNoteMode();
// A digit key '0'-'9' ('0' also for space and "."), in or out of note mode.
void digitKey(char c);
// Ctrl+N: every empty cell's marks become the digits it still admits
// ("SUNTPREE"); Ctrl+A: every mark of the board goes ("SUNTAPTO", or
// "SUNTNADA" when there was none). Each is one step to undo.
void fillAllNotes();
void clearAllNotes();

}  // namespace sunotecmd
