// The hints and the digit question as the player hears them: H names the
// easiest next step, and a second H moves the cursor to its cell and gives the
// digit and the reason; D and a digit tell where that digit may still go
// around the cursor. The steps themselves come from suhint.
#pragma once

#include <string>
#include <vector>

#include "game/suhint.h"
#include "game/suvars.h"

namespace sudica {

// H: the first press names the step and where, without the digit it places; an
// H with the board and the cursor as the last H left them moves the cursor to
// the cell and names cell, digit and reason (again on every further H). A
// first press longer than about 15 seconds of speech, or than the panel, is
// cut into pages; each page but the last ends with "Há mais: tecla +".
void giveHint();

// +: the next page of the last first press, while the board and the cursor
// are as that H left them; else "Nada".
void moreHint();

// The pages of a step's first press as written on the panel (cp1252, "\n"
// between lines), with the seconds of speech estimated from their syllables
// at the default speed and the panel lines they take.
struct THintPage {
    std::string text;
    double seconds = 0;
    int lines = 0;
};
std::vector<THintPage> firstPressPages(const suhint::THint& hint);

// D: asks for a digit; then how many of it are still to place, and where it
// stands or may still go in the cursor's row, column and box. A key other
// than 1-9 gives up with "Desistiu".
void askDigitPlaces();

}  // namespace sudica
