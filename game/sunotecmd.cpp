/*
 * Carries out the note commands on the cursor cell or on the whole board. digitKey sends a digit
 * to noteKey or to suundocmd::enterDigit, depending on the note mode kept in sunotes. Commands
 * that change marks capture a snapshot first and record the undo step only once something has
 * changed.
 */
#include "game/sunotecmd.h"

#include "game/sumsg.h"
#include "game/sunotes.h"
#include "game/suundo.h"
#include "game/suundocmd.h"
#include "game/suvars.h"
#include "speech/speech.h"

namespace sunotecmd {

namespace {

int column() {
    return suvars::boardColumn();
}
int row() {
    return suvars::boardRow();
}

// A clue or a filled cell takes no marks; true when the cursor cell is one,
// after saying so.
bool refusedMarks() {
    // Tested before the filled cell, because a clue holds a digit too and would otherwise get the
    // wrong message.
    if (suvars::isClue(column(), row())) {
        sumsg::showMessage("SUNTPIST", 0);
        return true;
    }
    if (suvars::cellValue(column(), row()) != 0) {
        sumsg::showMessage("SUNTCHEI", 0);
        return true;
    }
    return false;
}

void noteKey(int digit) {
    if (refusedMarks()) return;
    // Has to come before clearCell and toggleNote, or undo would bring back the marks as already
    // changed. When clearCell finds nothing to clear, the snapshot is simply dropped, so undo has
    // no empty step.
    const suundo::TSnapshot before = suundo::capture();
    if (digit == 0) {
        if (!sunotes::clearCell(column(), row())) {
            sumsg::showMessage("SUNTNENH", 0);
            return;
        }
        sumsg::showMessage("SUNTLIMP", 0);
        suundo::recordStep({suundo::Action::notesCleared, 0, column(), row()}, before);
        return;
    }
    const bool set = sunotes::toggleNote(column(), row(), digit);
    sumsg::showMessage(set ? "SUNTNOTA" : "SUNTSEM", 0);
    speech::writeAndSpeakNumber(digit);
    suundo::recordStep(
        {set ? suundo::Action::noteOn : suundo::Action::noteOff, digit, column(), row()}, before);
}

}  // namespace

void toggleNoteMode() {
    sunotes::setNoteMode(!sunotes::noteMode());
    sumsg::showMessage(sunotes::noteMode() ? "SUNTLIGA" : "SUNTDESL", 0);
}

void fillAllNotes() {
    const suundo::TSnapshot before = suundo::capture();
    // Said also when nothing changed: the marks are what the player asked for.
    if (sunotes::fillCandidates())
        suundo::recordStep({suundo::Action::notesFilled, 0, 0, 0}, before);
    sumsg::showMessage("SUNTPREE", 0);
}

void clearAllNotes() {
    const suundo::TSnapshot before = suundo::capture();
    if (!sunotes::clearAll()) {
        sumsg::showMessage("SUNTNADA", 0);
        return;
    }
    suundo::recordStep({suundo::Action::notesErased, 0, 0, 0}, before);
    sumsg::showMessage("SUNTAPTO", 0);
}

void digitKey(char c) {
    if (c < '0' || c > '9') return;
    if (sunotes::noteMode())
        noteKey(c - '0');
    else
        suundocmd::enterDigit(c);
}

}  // namespace sunotecmd
