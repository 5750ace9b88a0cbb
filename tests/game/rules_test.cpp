// Rule checks and the game state: conflicts by unit, admitted digits, entry
// outcomes, the clock and its pauses, the level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/suvars.h"

using namespace suvars;

namespace {

// Nine rows of nine: "1"-"9" a clue, "a"-"i" an entry of 1-9, "." empty.
TBoard boardOf(const std::string& rows) {
    // Text runs row by row while the board is indexed column first, so index 28 becomes column 1,
    // row 3. The string must hold 81 characters, since no length check is made here. A character
    // outside "1"-"9" and "a"-"i" leaves its cell at 0.
    TBoard b;
    for (int i = 0; i < 81; ++i) {
        const char ch = rows[i];
        const int column = i % 9, row = i / 9;
        if (ch >= '1' && ch <= '9') {
            b.cell[column][row] = uint8_t(ch - '0');
            b.clue[column][row] = true;
        } else if (ch >= 'a' && ch <= 'i') {
            // The clue flag stays false here; that flag, not the digit, tells an entry from a
            // clue.
            b.cell[column][row] = uint8_t(ch - 'a' + 1);
        }
    }
    return b;
}

// Digit d sits in bit d - 1, so "358" sets bits 2, 4 and 7, which is 148. This must match the
// layout of the sets that digitsPresent and allowedDigits return.
DigitSet setOf(const std::string& digits) {
    DigitSet s = 0;
    for (char d : digits) s |= DigitSet(1u << (d - '1'));
    return s;
}

// .3.|5..|4..
// 6.9|7..|.83
// ..5|3..|...
// ---+---+---
// ..4|6..|..2
// .1.|.4.|.6.
// 9..|..2|8..
// ---+---+---
// ...|..3|1..
// 78.|..1|6.9
// ..1|..6|.5.
const TBoard sample =
    boardOf(".3.5..4..6.97...83..53.......46....2.1..4..6.9....28.......31..78...16.9..1..6.5.");

}  // namespace

// Most cases use the empty cell at column 0, row 3. Its row holds 4, 6 and 2, its column 6, 9 and
// 7, and its box 4, 1 and 9, so each combination of units is met by some digit: 2 is in the row
// alone, 4 in the row and the box.
TEST(Rules, ConflictFlagsNameEachUnitThatHoldsTheDigit) {
    struct Case {
        const char* label;
        int column, row, digit, flags;
    };
    // The flags are bits that add up, and 7 is all three together. A filled cell counts against
    // itself: asking for 3 where the clue 3 stands reports its row, its column and its box.
    // Arguments out of range give 0, the same result as no conflict.
    const Case cases[] = {
        {"nowhere", 0, 3, 3, 0},
        {"row only", 0, 3, 2, conflictRow},
        {"column only", 0, 3, 7, conflictColumn},
        {"box only (grelha)", 0, 3, 1, conflictBox},
        {"row and column", 0, 3, 6, conflictRow | conflictColumn},
        {"row and box", 0, 3, 4, conflictRow | conflictBox},
        {"column and box", 0, 3, 9, conflictColumn | conflictBox},
        {"box only, another box", 1, 2, 6, conflictBox},
        {"the cell's own digit: all three units", 1, 0, 3, 7},
        {"digit 0 is no digit", 0, 3, 0, 0},
        {"digit 10 is no digit", 0, 3, 10, 0},
        {"off the board", 9, 0, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(conflictFlags(sample, c.column, c.row, c.digit), c.flags) << c.label;
}

// The column and row name a cell, and the unit is the one that cell lies in; the argument that the
// unit does not need varies freely. Box 4,4 is the middle box, with 6, 4 and 2. The order of the
// digits in the expected text has no meaning, because setOf turns it into bits.
TEST(Rules, DigitsPresentPerUnit) {
    struct Case {
        UnitKind unit;
        int column, row;
        const char* digits;
    };
    const Case cases[] = {
        {UnitKind::row, 4, 0, "354"}, {UnitKind::column, 0, 8, "697"},
        {UnitKind::box, 4, 4, "642"}, {UnitKind::box, 8, 8, "1695"},
        {UnitKind::row, 0, 3, "462"}, {UnitKind::column, 5, 0, "2316"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digitsPresent(sample, c.unit, c.column, c.row), setOf(c.digits))
            << int(c.unit) << " at " << c.column << "," << c.row;
}

TEST(Rules, AllowedDigits) {
    // The top row holds 1 to 8 and leaves column 8 empty. The 9 placed further down that column
    // takes the last digit away, so the cell at column 8, row 0 is empty and yet admits nothing.
    std::string rows = "12345678" + std::string(73, '.');
    rows[4 * 9 + 8] = '9';  // column 8, row 4
    const TBoard full = boardOf(rows);
    struct Case {
        const char* label;
        const TBoard& board;
        int column, row;
        DigitSet expected;
    };
    const TBoard empty;
    // The cell at column 1, row 0 holds the clue 3. Its row, column and box together hold 1, 3, 4,
    // 5, 6, 8 and 9, its own 3 included, which leaves 2 and 7. The result is therefore not the set
    // of digits that could replace the one in a filled cell.
    const Case cases[] = {
        {"units hold the other six", sample, 0, 3, setOf("358")},
        {"the cell's own digit is excluded", sample, 1, 0, setOf("27")},
        {"row, column and box hold all nine", full, 8, 0, 0},
        {"empty board", empty, 4, 4, allDigits},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allowedDigits(c.board, c.column, c.row), c.expected) << c.label;
}

TEST(Rules, IsBoardFullTestsNoRule) {
    const std::string solved =
        "643972581891645237527831649784253916256198374319467852432786195968514723175329468";
    std::string clashing = solved;
    // Swapping the first two cells keeps row 0 valid but puts a second 4 in column 0 and a second
    // 6 in column 1. The board still counts as full, so a caller that needs a correct solution
    // must check the rules separately.
    std::swap(clashing[0], clashing[1]);
    std::string oneEmpty = solved;
    oneEmpty[80] = '.';
    EXPECT_TRUE(isBoardFull(boardOf(solved)));
    EXPECT_TRUE(isBoardFull(boardOf(clashing)));
    EXPECT_FALSE(isBoardFull(boardOf(oneEmpty)));
    EXPECT_FALSE(isBoardFull(TBoard{}));
}

TEST(Rules, CheckEntryOutcomes) {
    TBoard b = sample;
    // Set without a clue flag, so the cell can be erased, unlike the clue at column 1, row 0.
    b.cell[0][3] = 3;  // an entry of the player
    struct Case {
        const char* label;
        int column, row;
        char key;
        EntryOutcome outcome;
        int digit, flags;
    };
    // The order of the checks shows in the results. Typing 3 on the clue 3 would conflict in all
    // three units, but the clue is refused first and the flags stay 0. Erasing is stored even on
    // an empty cell, and an invalid key reports digit 0.
    const Case cases[] = {
        {"digit on a clue", 1, 0, '3', EntryOutcome::clueRefused, 3, 0},
        {"erase on a clue", 1, 0, '0', EntryOutcome::clueRefused, 0, 0},
        {"erase an empty cell", 0, 0, '0', EntryOutcome::stored, 0, 0},
        {"erase an entry", 0, 3, '0', EntryOutcome::stored, 0, 0},
        {"free digit", 0, 0, '1', EntryOutcome::stored, 1, 0},
        {"the entry's own digit", 0, 3, '3', EntryOutcome::conflict, 3, 7},
        {"box only", 0, 3, '1', EntryOutcome::conflict, 1, conflictBox},
        {"not a digit", 0, 0, 'x', EntryOutcome::invalid, 0, 0},
        {"space is mapped by the caller", 0, 0, ' ', EntryOutcome::invalid, 0, 0},
        {"off the board", -1, 0, '1', EntryOutcome::invalid, 0, 0},
    };
    for (const Case& c : cases) {
        const EntryCheck check = checkEntry(b, c.column, c.row, c.key);
        EXPECT_EQ(check.outcome, c.outcome) << c.label;
        EXPECT_EQ(check.digit, c.digit) << c.label;
        EXPECT_EQ(check.flags, c.flags) << c.label;
    }
}

TEST(Rules, CellVoiceTellsCluesFromEntries) {
    // "5" makes a clue and "a" an entry of 1, so the first two cells differ in kind. A position
    // off the board, such as 9,9, gets the empty voice.
    const TBoard b = boardOf("5a" + std::string(79, '.'));
    EXPECT_EQ(cellVoice(b, 0, 0), CellVoice::clue);
    EXPECT_EQ(cellVoice(b, 1, 0), CellVoice::entry);
    EXPECT_EQ(cellVoice(b, 2, 0), CellVoice::empty);
    EXPECT_EQ(cellVoice(b, 9, 9), CellVoice::empty);
}

// The state is shared by the whole process, hence the reset first. The steps build on each other:
// a 3 is stored, two refused digits must leave it there, and then 0 erases it.
TEST(GameState, EnterDigitOnTheCursorCell) {
    reset();
    setBoard(sample);
    setBoardColumn(0);
    setBoardRow(3);
    EXPECT_EQ(enterDigitChecked('3').outcome, EntryOutcome::stored);
    EXPECT_EQ(cellValue(0, 3), 3);
    EXPECT_FALSE(isClue(0, 3));
    // Typing it again meets the cell itself in all three units; nothing changes.
    EXPECT_EQ(enterDigitChecked('3').flags, 7);
    EXPECT_EQ(cellValue(0, 3), 3);
    EXPECT_EQ(enterDigitChecked('1').outcome, EntryOutcome::conflict);
    EXPECT_EQ(cellValue(0, 3), 3);
    EXPECT_EQ(enterDigitChecked('0').outcome, EntryOutcome::stored);
    EXPECT_EQ(cellValue(0, 3), 0);
    // A clue never changes, not even by erasing.
    setBoardColumn(1);
    setBoardRow(0);
    EXPECT_EQ(enterDigitChecked('0').outcome, EntryOutcome::clueRefused);
    EXPECT_EQ(cellValue(1, 0), 3);
    // A cursor left off the board by a command is not a cell.
    setBoardColumn(9);
    EXPECT_EQ(enterDigitChecked('5').outcome, EntryOutcome::invalid);
}

TEST(GameState, OnlyZeroToNineReachTheBoard) {
    reset();
    EXPECT_FALSE(setCell(0, 0, 10));
    EXPECT_FALSE(setCell(0, 0, -1));
    EXPECT_FALSE(setCell(9, 0, 1));
    EXPECT_TRUE(setCell(8, 8, 9));
    EXPECT_EQ(cellValue(8, 8), 9);
    TBoard odd;
    // Written straight into the struct, past the range check of setCell. setBoard must filter
    // cells itself, and it turns the 200 into 0 instead of refusing the whole board.
    odd.cell[2][2] = 200;
    setBoard(odd);
    EXPECT_EQ(cellValue(2, 2), 0);
}

TEST(GameState, ResetClearsEverything) {
    setBoard(sample);
    setBoardColumn(4);
    setBoardRow(5);
    setGameOver(true);
    setWorkFileName("quadrim.tmp");
    setPuzzleFileName("exemplo.sud");
    setSearchDigit(7);
    // Had the clock survived the reset, the last check would read 55 seconds, from 5000 to 60000.
    // A stopped clock reads 0 whatever the time.
    startClock(5000);
    reset();
    EXPECT_EQ(cellValue(1, 0), 0);
    EXPECT_FALSE(isClue(1, 0));
    EXPECT_EQ(boardColumn(), 0);
    EXPECT_EQ(boardRow(), 0);
    EXPECT_FALSE(gameOver());
    EXPECT_EQ(workFileName(), "");
    EXPECT_EQ(puzzleFileName(), "");
    EXPECT_EQ(searchDigit(), 0);
    EXPECT_EQ(elapsedSeconds(60000), 0);
}

// A value out of range is ignored and the earlier 4 stays. setLevel differs: there a wrong value
// clears the setting.
TEST(GameState, SearchDigitKeepsOnlyZeroToNine) {
    reset();
    setSearchDigit(4);
    setSearchDigit(10);
    setSearchDigit(-1);
    EXPECT_EQ(searchDigit(), 4);
}

TEST(GameState, ElapsedSecondsCountsRealTime) {
    struct Case {
        const char* label;
        uint64_t start, now;
        int32_t seconds;
    };
    // Milliseconds are cut to whole seconds, not rounded, so 999 still gives 0. The times are
    // unsigned, so a clock behind the start needs its own answer of 0; a plain subtraction would
    // wrap to a huge number.
    const Case cases[] = {
        {"first second", 1000, 1999, 0},
        {"one second", 1000, 2000, 1},
        {"one hour", 0, 3600 * 1000 + 999, 3600},
        // 23:59:50 to 00:00:10 of the next day, in milliseconds since a day began
        {"across midnight", 86390000, 86410000, 20},
        {"a clock behind the start", 5000, 4000, 0},
    };
    for (const Case& c : cases) {
        reset();
        startClock(c.start);
        EXPECT_EQ(elapsedSeconds(c.now), c.seconds) << c.label;
    }
    reset();
    EXPECT_EQ(elapsedSeconds(123456), 0) << "before the clock starts";
}

// A pause leaves its time out, however it is pressed; a carried time adds to
// what runs; starting the clock forgets both.
TEST(GameState, PausesAndCarriedTime) {
    struct Step {
        char op;     // 'p' pause, 'r' resume, 'c' carry
        int64_t at;  // milliseconds, or the seconds carried
    };
    struct Case {
        const char* label;
        std::vector<Step> steps;
        uint64_t now;
        int32_t seconds;
    };
    // The clock starts at 1000 in each case. With a pause from 4000 to 60000, the time at 62000 is
    // 3 seconds before it and 2 after, 5 in all. If the second pause at 9000 replaced the first,
    // the answer would be 10. Two pauses give 3 + 10 + 1 = 14.
    const Case cases[] = {
        {"paused: the clock stands", {{'p', 4000}}, 90000, 3},
        {"paused and resumed", {{'p', 4000}, {'r', 60000}}, 62000, 5},
        {"paused twice: the first pause counts",
         {{'p', 4000}, {'p', 9000}, {'r', 60000}},
         62000,
         5},
        {"resumed without a pause", {{'r', 60000}}, 62000, 61},
        {"two pauses", {{'p', 4000}, {'r', 10000}, {'p', 20000}, {'r', 30000}}, 31000, 14},
        {"carried seconds", {{'c', 100}}, 3000, 102},
        {"carried while paused", {{'p', 4000}, {'c', 100}}, 50000, 103},
        {"nothing carried below 0", {{'c', -5}}, 3000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        reset();
        startClock(1000);
        for (const Step& step : c.steps) {
            if (step.op == 'p') pauseClock(uint64_t(step.at));
            if (step.op == 'r') resumeClock(uint64_t(step.at));
            if (step.op == 'c') carryClock(int32_t(step.at));
        }
        EXPECT_EQ(elapsedSeconds(c.now), c.seconds);
    }
    reset();
    startClock(1000);
    carryClock(100);
    pauseClock(2000);
    EXPECT_TRUE(clockPaused());
    startClock(5000);
    EXPECT_FALSE(clockPaused());
    EXPECT_EQ(elapsedSeconds(7000), 2) << "a new start forgets the pause and the carried time";
    reset();
    // No startClock comes between the reset and this call, so the pause has nothing to hold and is
    // dropped.
    pauseClock(3000);
    EXPECT_FALSE(clockPaused()) << "a clock not started cannot pause";
}

TEST(GameState, LevelIsOneOfTheThree) {
    reset();
    for (char level : {'F', 'M', 'D'}) {
        setLevel(level);
        EXPECT_EQ(suvars::level(), level);
    }
    // The loop above leaves the level at 'D', so reading 0 here shows that a wrong letter clears
    // the level. Small letters are wrong too.
    for (char other : {'f', 'X', '\0'}) {
        setLevel(other);
        EXPECT_EQ(suvars::level(), 0) << int(other);
    }
}
