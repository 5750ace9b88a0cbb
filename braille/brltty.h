// Braille displays driven by BRLTTY, reached through BrlAPI. When a BRLTTY is
// running as the console window opens, the display shows the row under the
// console cursor with the cursor, refreshed with every row announcement. The
// display's keys act on the console: panning left and right moves the view
// along the row and on to the previous or next row, line up and down move it
// a row, and a routing key sends the screen review's cursor to that cell.
// In braille-first play (braille/first.h; [BRAILLE] PRIMEIRO, the game's B
// key) the display shows that module's line instead, and its keys become the
// game's: typed keys go to the key buffer, routing keys and the line keys move
// the board's cursor, panning goes along the line. Without a BRLTTY nothing
// happens. BrlAPI's own settings apply (BRLAPI_HOST, BRLAPI_AUTH).
#pragma once

#include "console/rowoutput.h"

namespace braille {

bool brlttyConnect();
bool brlttyActive();
void brlttyDisconnect();

// Cells of the display (0 while BRLTTY has no display yet).
int brlttyCells();
// The view: 0-based row and first column that the display shows.
int brlttyViewRow();
int brlttyViewColumn();
// Waits up to timeoutMs for input from BRLTTY to be readable (tests).
bool brlttyInputWaiting(int timeoutMs);

extern const console::RowOutput brlttyOutput;

}  // namespace braille
