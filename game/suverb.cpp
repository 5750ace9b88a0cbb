/*
 * Decides how many words surround a cell's content, from a level held in memory and in the
 * settings. commandBegins takes the cursor as the known place and starts a new recording;
 * sayCellPlace compares with that place and then moves it, so a second cell named in one command
 * is described relative to the first.
 */
#include "game/suverb.h"

#include <optional>
#include <string>

#include "game/sumsg.h"
#include "game/suvars.h"
#include "settings/settings.h"
#include "speech/replay.h"
#include "speech/speech.h"

namespace suverb {

namespace {

constexpr const char* section = "QUADRIM";
constexpr const char* levelKey = "VERBOSIDADE";

struct State {
    std::optional<Level> level;  // read from the settings on first use
    // -1 matches no cell, so both parts are spoken in brief before a place is known.
    int knownColumn = -1, knownRow = -1;
};

State& st() {
    static State s;
    return s;
}

const char* announcement(Level level) {
    switch (level) {
        case Level::brief:
            return "SUVBCURT";
        case Level::minimal:
            return "SUVBMINI";
        case Level::full:
            break;
    }
    return "SUVBCOMP";
}

}  // namespace

Level level() {
    State& s = st();
    if (!s.level)
        s.level = Level(settings::readNumber(section, levelKey, int(Level::full), int(Level::full),
                                             int(Level::minimal)));
    return *s.level;
}

void cycleLevel() {
    const Level next = level() == Level::full    ? Level::brief
                       : level() == Level::brief ? Level::minimal
                                                 : Level::full;
    // Memory is updated along with the settings, because level() does not read them again once it
    // holds a value.
    st().level = next;
    settings::writeSetting(section, levelKey, std::to_string(int(next)));
    sumsg::showMessage(announcement(next), 0);
}

bool wordsAroundContent() {
    return level() != Level::minimal;
}

void sayCellPlace(int column, int row) {
    State& s = st();
    const Level now = level();
    // Leaves before the known place is updated, since the player has heard no place.
    if (now == Level::minimal) return;
    const bool full = now == Level::full;
    // In brief, naming the known cell again says neither part.
    if (full || row != s.knownRow) {
        sumsg::showMessage("SULIN", 0);
        speech::writeAndSpeakNumber(row + 1);
    }
    if (full || column != s.knownColumn) {
        sumsg::showMessage("SUCOL", 0);
        speech::writeAndSpeakNumber(column + 1);
    }
    s.knownColumn = column;
    s.knownRow = row;
}

void commandBegins() {
    st().knownColumn = suvars::boardColumn();
    st().knownRow = suvars::boardRow();
    speech::replay::beginTake();
}

void menuOpens() {
    speech::replay::holdTake();
}

void repeatLastSaid() {
    if (!speech::replay::replayRecording()) sumsg::showMessage("SUVBNADA", 0);
}

void resetVerbosity() {
    st() = State{};
    speech::replay::resetReplay();
}

}  // namespace suverb
