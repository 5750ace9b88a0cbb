/*
 * Turns a cell into sound, and moves a game between the board and its files while telling the
 * player the outcome. Loading and saving both branch on a TFileResult: a failure beeps and shows
 * its message key, and the returned bool tells the caller which way it went. The board and play
 * time live in suvars, the marks in sunotes, so nothing is kept here between calls.
 */
#include "game/sufala.h"

#include <cstdint>
#include <string>

#include "console/screen.h"
#include "game/suarq.h"
#include "game/sumsg.h"
#include "game/sunotes.h"
#include "game/suvars.h"
#include "game/suverb.h"
#include "platform/platform.h"
#include "speech/clips.h"
#include "speech/speech.h"

namespace sufala {

namespace {

constexpr int panelColumn = 50;

// Heard after an empty cell's click.
void speakNotes(int column, int row) {
    if (suvars::cellValue(column, row) != 0 || !suverb::wordsAroundContent()) return;
    const suvars::DigitSet marks = sunotes::notesOf(column, row);
    // Leaving before the label keeps "notas: " from being heard with nothing after it.
    if (marks == 0) return;
    sumsg::showMessage("SUNTNOTS", -1);
    speech::speakText(suvars::digitListText(marks));
}

suarq::TFileResult saveBoardThenNotes(const std::string& name) {
    // The level and the time go with the game, for its best time when it is continued.
    const sunotes::TPlay play{suvars::level(), suvars::elapsedSeconds(platform::nowMs())};
    if (!sunotes::saveGameAndNotes(name, play)) return {suarq::FileStatus::writeFailed, "SUERRGRV"};
    return {suarq::FileStatus::ok, "SUSALVO"};
}

}  // namespace

void speakCell(int column, int row) {
    const std::string digit = std::to_string(suvars::cellValue(column, row));
    switch (suvars::cellVoice(suvars::board(), column, row)) {
        case suvars::CellVoice::empty:
            speech::playClick();
            speakNotes(column, row);
            break;
        case suvars::CellVoice::clue:
            speech::speakText(digit);
            break;
        case suvars::CellVoice::entry:
            speech::spellText(digit);
            break;
    }
}

bool answeredYes() {
    uint8_t key = 0, ext = 0;
    speech::readKeyWithEcho(key, ext);
    // Every other key counts as no; ext is not consulted.
    return key == 'S' || key == 's';
}

bool loadWithNotes(const std::string& name) {
    // Must come before loadGame, which would otherwise read a board whose save is still half done.
    sunotes::finishPendingSave(name);  // a save cut short by the end of an earlier run
    const suarq::TFileResult result = suarq::loadGame(name);
    if (!result.ok()) {
        speech::beep();
        sumsg::showMessage(result.messageKey, 1);
        return false;
    }
    for (int i = 0; i < 3; ++i) speech::playClick();
    // Refused marks do not undo the load: the board is already in place, so the result stays true.
    if (sunotes::loadNotes(name) == sunotes::LoadStatus::refused) sumsg::showMessage("SUNTINVA", 0);
    return true;
}

bool saveWithNotes(const std::string& name) {
    const suarq::TFileResult result = saveBoardThenNotes(name);
    if (!result.ok()) {
        // Only a failure moves the cursor; clearing the line first removes any longer text left
        // there.
        console::gotoXY(panelColumn, 5);
        console::clearToEndOfLine();
        speech::beep();
        sumsg::showMessage(result.messageKey, 1);
        return false;
    }
    sumsg::showMessage(result.messageKey, 0);
    return true;
}

}  // namespace sufala
