// The hints and the digit question as the player hears them: H names the
// easiest next step, and a second H moves the cursor to its cell and gives the
// digit and the reason; D and a digit tell where that digit may still go
// around the cursor. The steps themselves come from suhint.
#pragma once

namespace sudica {

// H: the first press names the step and where, without the digit it places; an
// H with the board and the cursor as the last H left them moves the cursor to
// the cell and names cell, digit and reason (again on every further H).
void giveHint();

// D: asks for a digit; then how many of it are still to place, and where it
// stands or may still go in the cursor's row, column and box. A key other
// than 1-9 gives up with "Desistiu".
void askDigitPlaces();

}  // namespace sudica
