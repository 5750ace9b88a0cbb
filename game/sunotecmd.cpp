#include "game/sunotecmd.h"

#include "game/sujoga.h"
#include "game/sumsg.h"
#include "game/sunotes.h"
#include "game/suundocmd.h"
#include "game/suvars.h"
#include "game/suverb.h"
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
    const suundo::TSnapshot before = suundo::capture();
    if (digit == 0) {
        if (!sunotes::clearCell(column(), row())) {
            sumsg::showMessage("SUNTNENH", 0);
            return;
        }
        sumsg::showMessage("SUNTLIMP", 0);
        suundocmd::record({suundo::Action::notesCleared, 0, column(), row()}, before);
        return;
    }
    const bool set = sunotes::toggleNote(column(), row(), digit);
    sumsg::showMessage(set ? "SUNTNOTA" : "SUNTSEM", 0);
    speech::writeAndSpeakNumber(digit);
    suundocmd::record(
        {set ? suundo::Action::noteOn : suundo::Action::noteOff, digit, column(), row()}, before);
}

}  // namespace

void toggleNoteMode() {
    sunotes::setNoteMode(!sunotes::noteMode());
    sumsg::showMessage(sunotes::noteMode() ? "SUNTLIGA" : "SUNTDESL", 0);
}

void digitKey(char c) {
    if (c < '0' || c > '9') return;
    if (sunotes::noteMode())
        noteKey(c - '0');
    else
        suundocmd::enterDigit(c);
}

void speakNotes(int cellColumn, int cellRow) {
    if (suvars::cellValue(cellColumn, cellRow) != 0 || !suverb::wordsAroundContent()) return;
    const suvars::DigitSet marks = sunotes::notesOf(cellColumn, cellRow);
    if (marks == 0) return;
    sumsg::showMessage("SUNTNOTS", -1);
    speech::speakText(suvars::digitListText(marks));
}

suarq::TFileResult saveBoardAndNotes(const std::string& workFileName) {
    const suarq::TFileResult board = suarq::saveGame(workFileName);
    if (!board.ok()) return board;
    if (!sunotes::saveNotes(workFileName)) return {suarq::FileStatus::writeFailed, "SUERRGRV"};
    return board;
}

void loadNotes(const std::string& workFileName) {
    if (sunotes::loadNotes(workFileName) == sunotes::LoadStatus::refused)
        sumsg::showMessage("SUNTINVA", 0);
}

}  // namespace sunotecmd
