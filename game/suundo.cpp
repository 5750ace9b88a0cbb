/*
 * Holds an undo and a redo stack whose entries pair a step with a full snapshot of board, marks
 * and cursor. Going either way pops an entry from one stack and pushes the same step, with the
 * present state, onto the other. For the game itself, the caller takes capture() before a change
 * and gives it to recordStep afterwards; undoStep and redoStep then capture, shift and restore.
 */
#include "game/suundo.h"

#include <cstring>

namespace suundo {

namespace {

THistory history;

// Moves the newest entry of `from` to `to`, leaving `current` in its place.
bool shift(std::vector<TEntry>& from, std::vector<TEntry>& to, const TSnapshot& current,
           TStep& step, TSnapshot& restored) {
    if (from.empty()) return false;
    // Copied before the pop, which destroys the element in the vector.
    TEntry entry = from.back();
    from.pop_back();
    step = entry.step;
    restored = entry.state;
    to.push_back({entry.step, current});
    return true;
}

}  // namespace

bool sameState(const TSnapshot& a, const TSnapshot& b) {
    return std::memcmp(a.board.cell, b.board.cell, sizeof a.board.cell) == 0 &&
           std::memcmp(a.board.clue, b.board.clue, sizeof a.board.clue) == 0 &&
           a.notes == b.notes && a.column == b.column && a.row == b.row;
}

void record(THistory& h, const TStep& step, const TSnapshot& before) {
    h.undo.push_back({step, before});
    // The redo entries lead on from a state that the new step has left behind.
    h.redo.clear();
}

bool undo(THistory& h, const TSnapshot& current, TStep& step, TSnapshot& restored) {
    return shift(h.undo, h.redo, current, step, restored);
}

bool redo(THistory& h, const TSnapshot& current, TStep& step, TSnapshot& restored) {
    return shift(h.redo, h.undo, current, step, restored);
}

void reset() {
    history = THistory{};
}

TSnapshot capture() {
    return {suvars::board(), sunotes::notes(), suvars::boardColumn(), suvars::boardRow()};
}

void restore(const TSnapshot& state) {
    suvars::setBoard(state.board);
    sunotes::setNotes(state.notes);
    suvars::setBoardColumn(state.column);
    suvars::setBoardRow(state.row);
}

void recordStep(const TStep& step, const TSnapshot& before) {
    record(history, step, before);
}

bool undoStep(TStep& step) {
    TSnapshot restored;
    if (!undo(history, capture(), step, restored)) return false;
    restore(restored);
    return true;
}

bool redoStep(TStep& step) {
    TSnapshot restored;
    if (!redo(history, capture(), step, restored)) return false;
    restore(restored);
    return true;
}

}  // namespace suundo
