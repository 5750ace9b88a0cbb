/*
 * Carries out the player's undo, redo, digit entry, zero and reload commands, and speaks the
 * result. The commands that change the game share one pattern: take a snapshot, let the board's
 * own operations work, and record a step with that snapshot only if something changed. Undo and
 * redo run the other way: the history changes the game and fills in a step, which is then put into
 * words. The snapshot has to come before the change, because it is the state that undoing puts
 * back.
 */
#include "game/suundocmd.h"

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/window.h"
#include "game/sufala.h"
#include "game/sumsg.h"
#include "game/sunotes.h"
#include "game/suundo.h"
#include "game/suvars.h"
#include "game/suverb.h"
#include "speech/speech.h"

namespace suundocmd {

namespace {

// Board values, clue flags and marks; the cursor alone is no change.
bool changedGame(const suundo::TSnapshot& before) {
    // The cursor of the old snapshot is copied over the present one, so a difference in position
    // cannot make two equal boards look changed.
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
        // From here on the steps concern the whole board, so they have neither digit nor cell to
        // name.
        case suundo::Action::notesFilled:
            sumsg::showMessage("SUDFPREE", 0);
            break;
        case suundo::Action::notesErased:
            sumsg::showMessage("SUDFAPTO", 0);
            break;
        case suundo::Action::clearEntries:
            sumsg::showMessage("SUDFZERA", 0);
            break;
        case suundo::Action::reload:
            sumsg::showMessage("SUDFRECU", 0);
            break;
    }
}

// Waits until a key is waiting, without taking it.
void waitForKey() {
    while (!console::keyPressed()) console::waitAndPump();
}

// What the entry led to, heard: the cell when stored, else why not.
void sayEntry(const suvars::EntryCheck& check, int column, int row) {
    switch (check.outcome) {
        case suvars::EntryOutcome::stored:
            sufala::speakCell(column, row);
            break;
        case suvars::EntryOutcome::clueRefused:
            speech::flushKeys();
            sumsg::showMessage("SUNAOPOS", 0);
            sufala::speakCell(column, row);
            waitForKey();
            break;
        case suvars::EntryOutcome::conflict: {
            for (int i = 0; i < 3; ++i) speech::beep();
            // The column is kept from before the message, so the names of the units start on the
            // next line right under the message's beginning.
            const int x = console::whereX();
            sumsg::showMessage("SUCONFLI", 0);
            console::gotoXY(x, console::whereY() + 1);
            // The flags add up, so several units can be named: 5 is 1 + 4, the row and the box but
            // not the column.
            if (check.flags & suvars::conflictRow) sumsg::showMessage("SUNALIN", 0);
            if (check.flags & suvars::conflictColumn) sumsg::showMessage("SUNACOL", 0);
            if (check.flags & suvars::conflictBox) sumsg::showMessage("SUNAGREL", 0);
            waitForKey();
            break;
        }
        case suvars::EntryOutcome::invalid:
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
    // Gives three things: the state to undo to, the cell the digit goes to, and the value that
    // stood there.
    const suundo::TSnapshot before = suundo::capture();
    const int column = before.column, row = before.row;
    sayEntry(suvars::enterDigitChecked(c), column, row);
    // Guards the direct array access below; for such a cell the entry was already answered as
    // invalid.
    if (column < 0 || column > 8 || row < 0 || row > 8) return;  // nothing was entered
    const int was = before.board.cell[column][row];
    const int now = suvars::cellValue(column, row);
    // Covers a refused clue, a conflict and erasing an empty cell alike: the value is the same, so
    // there is no step.
    if (now == was) return;
    if (now != 0) {
        // The marks go away after the snapshot was taken, so undoing the entry brings them back
        // with the old value.
        sunotes::digitEntered(column, row, now);
        suundo::recordStep({suundo::Action::entry, now, column, row}, before);
    } else {
        // The cell now holds 0, so the step names the digit that was there: erasing a 5 records 5.
        suundo::recordStep({suundo::Action::erase, was, column, row}, before);
    }
}

void zeroCommand() {
    const suundo::TSnapshot before = suundo::capture();
    sumsg::showMessage("SUQUERZE", 0);
    if (sufala::answeredYes()) {
        // With no entry on the board nothing is recorded, but the clicks are still heard.
        if (suvars::clearEntries())
            suundo::recordStep({suundo::Action::clearEntries, 0, 0, 0}, before);
        for (int i = 0; i < 3; ++i) speech::playClick();
    }
    suvars::setBoardColumn(0);
    suvars::setBoardRow(0);
    speech::flushKeys();
}

void reloadCommand() {
    const suundo::TSnapshot before = suundo::capture();
    // The comparison runs only after a load that succeeded; a save equal to the present game adds
    // no step.
    if (sufala::loadWithNotes(suvars::workFileName()) && changedGame(before))
        suundo::recordStep({suundo::Action::reload, 0, 0, 0}, before);
}

}  // namespace suundocmd
