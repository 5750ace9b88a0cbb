// Undo and redo: every kind of step taken back and done again returns the
// exact board, clue flags, marks and cursor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/suarq.h"
#include "game/suundo.h"

using suundo::Action;
using suundo::TSnapshot;
using suundo::TStep;

namespace {

// Row by row, 0 for an empty cell. The operations below rely on columns 0 and 1 of the top row
// being empty.
const std::string cells =
    "003020600900305001001806400008102900700000008006708200002609500800203009005010300";

// The cursor starts in the centre, away from the cells the operations use, so a step that fails to
// bring it back shows up in the comparison.
TSnapshot start() {
    TSnapshot s;
    EXPECT_EQ(suarq::parseBoardText(cells, s.board), suarq::FileStatus::ok);
    s.column = 4;
    s.row = 4;
    return s;
}

// Pairs the step as the history stores it with the change it stands for. The history does not
// apply the change; the test does, and then records the step.
struct Operation {
    const char* label;
    TStep step;
    std::function<void(TSnapshot&)> change;
};

// One of each kind, in an order where later ones depend on earlier ones.
std::vector<Operation> operations() {
    // After the first three operations cell (0,0) still has mark 5, which gives the entry a mark
    // to remove. The erase then needs that entry, and the reload needs the board emptied by the
    // zero command.
    return {
        {"mark 4 at (0,0)",
         {Action::noteOn, 4, 0, 0},
         [](TSnapshot& s) { sunotes::toggle(s.notes, 0, 0, 4); }},
        {"mark 5 at (0,0)",
         {Action::noteOn, 5, 0, 0},
         [](TSnapshot& s) { sunotes::toggle(s.notes, 0, 0, 5); }},
        {"mark 4 off",
         {Action::noteOff, 4, 0, 0},
         [](TSnapshot& s) { sunotes::toggle(s.notes, 0, 0, 4); }},
        {"entry 4 at (0,0), marks go",
         {Action::entry, 4, 0, 0},
         [](TSnapshot& s) {
             // An entry touches four things at once: the digit, the marks of its own cell, the
             // same digit among the marks of its peers, and the cursor. Undo has to bring back all
             // of them in one step.
             s.board.cell[0][0] = 4;
             s.notes.marks[0][0] = 0;
             sunotes::clearFromPeers(s.notes, 0, 0, 4);
             s.column = 0;
             s.row = 0;
         }},
        {"erase it", {Action::erase, 4, 0, 0}, [](TSnapshot& s) { s.board.cell[0][0] = 0; }},
        {"marks cleared at (1,0)",
         {Action::notesCleared, 0, 1, 0},
         [](TSnapshot& s) { s.notes.marks[1][0] = 0; }},
        {"entry 7 at (1,0)",
         {Action::entry, 7, 1, 0},
         [](TSnapshot& s) {
             s.board.cell[1][0] = 7;
             s.column = 1;
         }},
        {"zero command",
         {Action::clearEntries, 0, 0, 0},
         [](TSnapshot& s) {
             // Empties the clue cells too but leaves their flags set, so the flags and the digits
             // disagree until the next operation.
             for (auto& column : s.board.cell)
                 for (auto& value : column) value = 0;
             s.column = 0;
             s.row = 0;
         }},
        {"reload: entries become clues",
         {Action::reload, 0, 0, 0},
         [](TSnapshot& s) {
             // The 5 is now the only digit on the board, so recomputing the flags leaves (3,3) as
             // the only clue. The step thus both changes cells and clears many clue flags.
             s.board.cell[3][3] = 5;
             for (int c = 0; c < 9; ++c)
                 for (int r = 0; r < 9; ++r) s.board.clue[c][r] = s.board.cell[c][r] != 0;
             sunotes::toggle(s.notes, 8, 8, 9);
         }},
    };
}

bool sameStep(const TStep& a, const TStep& b) {
    return a.action == b.action && a.digit == b.digit && a.column == b.column && a.row == b.row;
}

}  // namespace

// states[i] is the board before operation i and states[i + 1] the board after it. Undo walks this
// list backwards and redo forwards, and each stop must match exactly, so an error in one step is
// reported under its own label.
TEST(Undo, EveryStepUndoesAndRedoesExactly) {
    suundo::THistory history;
    const auto ops = operations();
    std::vector<TSnapshot> states{start()};
    // This must be done before the loop. Without mark 2 at (1,0), "marks cleared" would change
    // nothing and the assertion in the loop would stop the test.
    sunotes::toggle(states[0].notes, 1, 0, 2);  // a mark for "marks cleared" to take
    for (const Operation& op : ops) {
        TSnapshot next = states.back();
        op.change(next);
        // A step that changed nothing would compare equal even if undo did no work.
        ASSERT_FALSE(suundo::sameState(next, states.back())) << op.label << " changes nothing";
        // The history is given the state before the change; the state after it is handed over only
        // when undo is called.
        suundo::record(history, op.step, states.back());
        states.push_back(next);
    }
    TSnapshot current = states.back();
    // The index is unsigned, so it is tested before it is decremented. With nine operations it
    // runs from 8 down to 0 and stops without wrapping.
    for (size_t i = ops.size(); i-- > 0;) {
        SCOPED_TRACE(std::string("undo ") + ops[i].label);
        TStep step;
        TSnapshot restored;
        ASSERT_TRUE(suundo::undo(history, current, step, restored));
        EXPECT_TRUE(sameStep(step, ops[i].step));
        EXPECT_TRUE(suundo::sameState(restored, states[i]));
        // The next call must receive the state now in force, because undo keeps it as the place
        // redo returns to.
        current = restored;
    }
    TStep step;
    TSnapshot restored;
    EXPECT_FALSE(suundo::undo(history, current, step, restored)) << "nothing left to undo";
    for (size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(std::string("redo ") + ops[i].label);
        ASSERT_TRUE(suundo::redo(history, current, step, restored));
        EXPECT_TRUE(sameStep(step, ops[i].step));
        EXPECT_TRUE(suundo::sameState(restored, states[i + 1]));
        current = restored;
    }
    EXPECT_FALSE(suundo::redo(history, current, step, restored)) << "nothing left to redo";
}

// Redo returns to where undo was pressed, cursor moves after the step included.
TEST(Undo, RedoReturnsToTheStateUndoLeft) {
    suundo::THistory history;
    TSnapshot s = start();
    const TSnapshot before = s;
    s.board.cell[0][0] = 4;
    suundo::record(history, {Action::entry, 4, 0, 0}, before);
    s.column = 8;  // the player walked on
    TStep step;
    TSnapshot restored;
    // s is passed with the cursor in column 8, although the recorded step knows nothing of that
    // move. This is the state the redo below must give back.
    ASSERT_TRUE(suundo::undo(history, s, step, restored));
    EXPECT_TRUE(suundo::sameState(restored, before));
    ASSERT_TRUE(suundo::redo(history, restored, step, restored));
    EXPECT_TRUE(suundo::sameState(restored, s));
}

// The state is the same throughout, so only the digit tells the steps apart. Undo takes back step
// 2 and recording step 3 discards it, so redo fails and further undos give 3 and then 1.
TEST(Undo, ANewStepForgetsWhatCouldBeRedone) {
    suundo::THistory history;
    TSnapshot s = start();
    suundo::record(history, {Action::noteOn, 1, 0, 0}, s);
    suundo::record(history, {Action::noteOn, 2, 0, 0}, s);
    TStep step;
    TSnapshot restored;
    ASSERT_TRUE(suundo::undo(history, s, step, restored));
    suundo::record(history, {Action::noteOn, 3, 0, 0}, restored);
    EXPECT_FALSE(suundo::redo(history, restored, step, restored));
    ASSERT_TRUE(suundo::undo(history, s, step, restored));
    EXPECT_EQ(step.digit, 3);
    ASSERT_TRUE(suundo::undo(history, s, step, restored));
    EXPECT_EQ(step.digit, 1);
}

// The game's own state: board with clues, marks and cursor are put back.
TEST(Undo, GameStateIsCapturedAndRestoredWhole) {
    // Board, marks and history are kept in three modules, each with its own reset. The test clears
    // all three before and after, so that no state passes between tests.
    suvars::reset();
    sunotes::reset();
    suundo::reset();
    const TSnapshot s = start();
    suundo::restore(s);
    EXPECT_TRUE(suundo::sameState(suundo::capture(), s));
    // Has to be captured before the cursor, cell and mark are changed, since this is what undoStep
    // puts back.
    const TSnapshot before = suundo::capture();
    suvars::setBoardColumn(0);
    suvars::setBoardRow(0);
    suvars::setCell(0, 0, 4);
    sunotes::toggleNote(1, 0, 5);
    const TSnapshot after = suundo::capture();
    // The step names only the entry, yet the mark at (1,0) and the cursor move come back as well,
    // because whole states are restored and not single cells.
    suundo::recordStep({Action::entry, 4, 0, 0}, before);
    TStep step;
    ASSERT_TRUE(suundo::undoStep(step));
    EXPECT_TRUE(suundo::sameState(suundo::capture(), before));
    EXPECT_EQ(suvars::boardColumn(), 4);
    ASSERT_TRUE(suundo::redoStep(step));
    EXPECT_TRUE(suundo::sameState(suundo::capture(), after));
    // The one recorded step has been redone, so nothing is left and the call returns false.
    EXPECT_FALSE(suundo::redoStep(step));
    suvars::reset();
    sunotes::reset();
    suundo::reset();
}
