// Undo and redo of the player's changes: an entry, an erase, a mark toggled or
// a cell's marks cleared, the marks of the whole board filled or cleared, the
// zero command and reading the saved game back.
// Each step keeps the whole state from before it (board with clue flags,
// marks, cursor), so undoing restores exactly that; undoing keeps the state it
// leaves, so redoing returns exactly to where the player pressed undo.
// Nothing here speaks: a step carries what the caller needs to name it.
#pragma once

#include <cstdint>
#include <vector>

#include "game/sunotes.h"
#include "game/suvars.h"

namespace suundo {

struct TSnapshot {
    suvars::TBoard board;
    sunotes::TNotes notes;
    int column = 0;
    int row = 0;
};
bool sameState(const TSnapshot& a, const TSnapshot& b);

enum class Action : uint8_t {
    entry,         // digit placed at (column, row)
    erase,         // digit taken from (column, row)
    noteOn,        // mark digit set at (column, row)
    noteOff,       // mark digit taken off at (column, row)
    notesCleared,  // every mark of (column, row) cleared
    notesFilled,   // every empty cell's marks set to the digits it admits
    notesErased,   // every mark of the board cleared
    clearEntries,  // the zero command
    reload,        // the saved game read back
};

// What a step did, to be named when it is undone or redone.
struct TStep {
    Action action = Action::entry;
    int digit = 0;   // the digit entered, erased or marked; 0 for the others
    int column = 0;  // the cell, 0-8; 0 for the steps of the whole board
    int row = 0;
};

// ---- A history (pure) ----

struct TEntry {
    TStep step;
    TSnapshot state;  // on the undo side: before the step; on the redo side: where undo was pressed
};
struct THistory {
    std::vector<TEntry> undo;  // newest last
    std::vector<TEntry> redo;  // newest last
};

// A new step; whatever could be redone is forgotten.
void record(THistory& history, const TStep& step, const TSnapshot& before);
// Takes back the newest step: `current` goes to the redo side, and restored is
// the state to put back. False with nothing to undo (nothing changes).
bool undo(THistory& history, const TSnapshot& current, TStep& step, TSnapshot& restored);
bool redo(THistory& history, const TSnapshot& current, TStep& step, TSnapshot& restored);

// ---- This run's game (module state) ----

void reset();  // an empty history
// The game's state now: the board, the marks and the cursor.
TSnapshot capture();
void restore(const TSnapshot& state);
// Records a step of the game that changed it from `before`.
void recordStep(const TStep& step, const TSnapshot& before);
// Undoes or redoes the newest step on the game itself; false with nothing to do.
bool undoStep(TStep& step);
bool redoStep(TStep& step);

}  // namespace suundo
