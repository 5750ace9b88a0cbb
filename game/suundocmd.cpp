/*
 * Wraps each board command between two looks at the game: a snapshot is taken, the command runs,
 * and a step goes into the undo record when the game afterwards differs from the snapshot. The
 * snapshot has to come before the command, because it is the state stored with the step. Undo and
 * redo get back the step they moved over, and one shared routine turns it into speech, so both
 * directions describe a change alike after a different opening.
 */
#include "game/suundocmd.h"

#include "game/sujoga.h"
#include "game/sumsg.h"
#include "game/sunotes.h"
#include "game/suvars.h"
#include "game/suverb.h"
#include "speech/speech.h"

namespace suundocmd {

namespace {

// Board values, clue flags and marks; the cursor alone is no change.
bool changedGame(const suundo::TSnapshot& before) {
    suundo::TSnapshot now = suundo::capture();
    now.column = before.column;
    now.row = before.row;
    return !suundo::sameState(before, now);
}

// " na linha 3 coluna 4"
void sayWhere(const suundo::TStep& step) {
    if (!suverb::wordsAroundContent()) return;  // minimal: what changed, not where
    sumsg::showMessage("SUDFNALI", 0);
    speech::writeAndSpeakNumber(step.row + 1);
    sumsg::showMessage("SUCOL", 0);
    speech::writeAndSpeakNumber(step.column + 1);
}

void sayStep(const char* doneKey, const suundo::TStep& step) {
    sumsg::showMessage(doneKey, 0);
    switch (step.action) {
        case suundo::Action::entry:
            speech::writeAndSpeakNumber(step.digit);
            sayWhere(step);
            break;
        case suundo::Action::erase:
            sumsg::showMessage("SUDFAPAG", 0);
            speech::writeAndSpeakNumber(step.digit);
            sayWhere(step);
            break;
        case suundo::Action::noteOn:
        case suundo::Action::noteOff:
            sumsg::showMessage(step.action == suundo::Action::noteOn ? "SUNTNOTA" : "SUDFSEMN", 0);
            speech::writeAndSpeakNumber(step.digit);
            sayWhere(step);
            break;
        case suundo::Action::notesCleared:
            sumsg::showMessage("SUNTLIMP", 0);
            sayWhere(step);
            break;
        case suundo::Action::clearEntries:
            sumsg::showMessage("SUDFZERA", 0);
            break;
        case suundo::Action::reload:
            sumsg::showMessage("SUDFRECU", 0);
            break;
    }
}

}  // namespace

void undoCommand() {
    suundo::TStep step;
    if (!suundo::undoStep(step)) {
        sumsg::showMessage("SUDFNADA", 0);
        return;
    }
    sayStep("SUDFDESF", step);
}

void redoCommand() {
    suundo::TStep step;
    if (!suundo::redoStep(step)) {
        sumsg::showMessage("SUDFNARE", 0);
        return;
    }
    sayStep("SUDFREFE", step);
}

void enterDigit(char c) {
    const suundo::TSnapshot before = suundo::capture();
    const int column = before.column, row = before.row;
    sujoga::enterDigit(c);
    if (column < 0 || column > 8 || row < 0 || row > 8) return;  // nothing was entered
    // The range test above must come first, as the array does no checking of its own.
    const int was = before.board.cell[column][row];
    const int now = suvars::cellValue(column, row);
    // A refused digit leaves the old value in place, so it adds no step.
    if (now == was) return;
    if (now != 0) {
        sunotes::digitEntered(column, row, now);
        record({suundo::Action::entry, now, column, row}, before);
    } else {
        // The cell now holds 0, so the step keeps the digit that was there: erasing a 5 records 5.
        record({suundo::Action::erase, was, column, row}, before);
    }
}

void clearEntries() {
    const suundo::TSnapshot before = suundo::capture();
    sujoga::clearEntries();
    if (changedGame(before)) record({suundo::Action::clearEntries, 0, 0, 0}, before);
}

void reloadGame() {
    const suundo::TSnapshot before = suundo::capture();
    // A failed load ends the test before the boards are compared and records nothing.
    if (sujoga::loadGame(suvars::workFileName()) && changedGame(before))
        record({suundo::Action::reload, 0, 0, 0}, before);
}

void record(const suundo::TStep& step, const suundo::TSnapshot& before) {
    suundo::recordStep(step, before);
}

}  // namespace suundocmd
